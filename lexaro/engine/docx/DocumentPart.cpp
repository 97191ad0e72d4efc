#include "docx/DocumentPart.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "docx/TemplateParts.h"
#include "docx/XmlWriter.h"

namespace lexaro {

const char DocumentPart::kTail[] = "</w:body></w:document>";

namespace {

constexpr long kTailLen = sizeof DocumentPart::kTail - 1;
constexpr long kSealWindow = 1 << 16;

struct File {
    FILE* f;
    explicit File(const std::string& path, const char* mode) : f(std::fopen(path.c_str(), mode)) {}
    ~File() {
        if (f) std::fclose(f);
    }
};

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Replaces everything from offset on with replacement followed by the tail.
bool RewriteFrom(FILE* f, off_t offset, const std::string& replacement) {
    if (fseeko(f, offset, SEEK_SET) != 0) return false;
    const bool written = std::fwrite(replacement.data(), 1, replacement.size(), f) == replacement.size() &&
                         std::fwrite(DocumentPart::kTail, 1, kTailLen, f) == static_cast<size_t>(kTailLen) &&
                         std::fflush(f) == 0;
    if (written) return ftruncate(fileno(f), offset + static_cast<off_t>(replacement.size()) + kTailLen) == 0;
    // Disk full or similar: put the tail back so the part stays well-formed.
    if (fseeko(f, offset, SEEK_SET) == 0 &&
        std::fwrite(DocumentPart::kTail, 1, kTailLen, f) == static_cast<size_t>(kTailLen) &&
        std::fflush(f) == 0)
        (void)ftruncate(fileno(f), offset + kTailLen);
    return false;
}

// Writes all of data at offset; false on any error (a full disk).
bool WriteAllAt(int fd, const char* data, size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t n = pwrite(fd, data, size, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
        offset += n;
    }
    return true;
}

struct Descriptor {
    int fd;
    explicit Descriptor(const std::string& path) : fd(::open(path.c_str(), O_RDWR | O_CLOEXEC)) {}
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

bool DocumentPart::create(const std::string& path) {
    XmlWriter xml;
    xml.raw("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n");
    xml.start("w:document");
    for (const auto& ns : kDocumentNamespaces) xml.attr(ns[0], ns[1]);
    xml.raw("<w:body>");
    const std::string text = xml.str() + kTail;
    File file(path, "wb");
    if (!file.f) return false;
    return std::fwrite(text.data(), 1, text.size(), file.f) == text.size() && std::fflush(file.f) == 0;
}

// Once per page: plain descriptor calls, no stream buffer between the page's
// XML and the file.
bool DocumentPart::append(const std::string& path, const std::string& content) {
    if (content.empty()) return true;
    const Descriptor file(path);
    struct stat st;
    if (file.fd < 0 || fstat(file.fd, &st) != 0 || st.st_size < kTailLen) return false;
    const off_t offset = st.st_size - kTailLen;
    char tail[sizeof kTail] = {};
    if (pread(file.fd, tail, kTailLen, offset) != kTailLen || std::memcmp(tail, kTail, kTailLen) != 0) return false;
    // The file only grows: the tail written after the content ends it.
    if (WriteAllAt(file.fd, content.data(), content.size(), offset) &&
        WriteAllAt(file.fd, kTail, kTailLen, offset + static_cast<off_t>(content.size())))
        return true;
    // Disk full or similar: put the tail back so the part stays well-formed.
    if (WriteAllAt(file.fd, kTail, kTailLen, offset)) (void)ftruncate(file.fd, offset + kTailLen);
    return false;
}

bool DocumentPart::seal(const std::string& path) {
    File file(path, "r+b");
    if (!file.f || fseeko(file.f, 0, SEEK_END) != 0) return false;
    const off_t size = ftello(file.f);
    const off_t start = size > kSealWindow ? size - kSealWindow : 0;
    std::string window(static_cast<size_t>(size - start), '\0');
    if (fseeko(file.f, start, SEEK_SET) != 0 ||
        std::fread(&window[0], 1, window.size(), file.f) != window.size() || !EndsWith(window, kTail))
        return false;
    window.resize(window.size() - kTailLen);

    if (EndsWith(window, "<w:body>") || EndsWith(window, "</w:sectPr>")) return true;

    // A trailing section-break paragraph becomes the final section properties,
    // so the document does not end with an empty section.
    // The break paragraph holds nothing but its own spacing and the properties.
    const std::string breakEnd = "</w:sectPr></w:pPr></w:p>";
    const std::string breakStart = "<w:p><w:pPr>";
    const auto lastBreak = window.rfind(breakStart);
    const auto propsAt = lastBreak == std::string::npos ? lastBreak : window.find("<w:sectPr", lastBreak);
    const bool onlyProperties =
        propsAt != std::string::npos &&
        (propsAt == lastBreak + breakStart.size() ||
         (window.compare(lastBreak + breakStart.size(), 11, "<w:spacing ") == 0 &&
          window.find('>', lastBreak + breakStart.size()) + 1 == propsAt));
    if (EndsWith(window, breakEnd) && onlyProperties) {
        const size_t propsBegin = propsAt;
        const std::string props =
            window.substr(propsBegin, window.size() - breakEnd.size() + std::strlen("</w:sectPr>") - propsBegin);
        return RewriteFrom(file.f, start + static_cast<off_t>(lastBreak), props);
    }

    // Content after the last section break: close it with a copy of the
    // latest section properties, or an A4 page when there are none.
    std::string props = "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
                        "<w:pgMar w:top=\"0\" w:bottom=\"0\" w:left=\"0\" w:right=\"0\"/></w:sectPr>";
    const auto lastProps = window.rfind("<w:sectPr>");
    const auto lastPropsEnd = window.rfind("</w:sectPr>");
    if (lastProps != std::string::npos && lastPropsEnd != std::string::npos && lastPropsEnd > lastProps)
        props = window.substr(lastProps, lastPropsEnd + std::strlen("</w:sectPr>") - lastProps);
    return RewriteFrom(file.f, start + static_cast<off_t>(window.size()), props);
}

}  // namespace lexaro
