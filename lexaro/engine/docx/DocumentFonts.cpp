#include "docx/DocumentFonts.h"

#include <fcntl.h>
#include <unistd.h>

#include "docx/FontTablePart.h"
#include "job/Paths.h"

namespace lexaro {

namespace {

bool WritePart(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    const bool written = WriteAll(fd, bytes.data(), bytes.size());
    return ::close(fd) == 0 && written;
}

}  // namespace

bool WriteDocumentFonts(const std::string& packageFolder, const FontUsage& usage) {
    return WritePart(WithSlash(packageFolder) + "word/fontTable.xml", FontTableXml(FontTableEntries(usage)));
}

}  // namespace lexaro
