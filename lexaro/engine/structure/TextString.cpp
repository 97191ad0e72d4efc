#include "structure/TextString.h"

#include <PDFDocEncoding.h>

#include <cstdint>

#include "base/Utf8.h"

namespace lexaro {

namespace {

constexpr std::uint32_t kReplacement = 0xFFFD;

std::string Utf16BeToUtf8(const std::string& bytes, std::size_t from) {
    std::string out;
    std::size_t i = from;
    auto unit = [&](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at]) << 8 |
                                          static_cast<unsigned char>(bytes[at + 1]));
    };
    while (i + 1 < bytes.size()) {
        std::uint32_t u = unit(i);
        i += 2;
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 < bytes.size() && unit(i) >= 0xDC00 && unit(i) <= 0xDFFF) {
                u = 0x10000 + ((u - 0xD800) << 10) + (unit(i) - 0xDC00);
                i += 2;
            } else {
                u = kReplacement;
            }
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            u = kReplacement;
        }
        AppendUtf8(out, u);
    }
    if (i < bytes.size()) AppendUtf8(out, kReplacement);  // an odd trailing byte
    return out;
}

// Keeps well-formed UTF-8 sequences; every malformed byte becomes U+FFFD.
std::string CheckedUtf8(const std::string& bytes, std::size_t from) {
    std::string out;
    std::size_t i = from;
    while (i < bytes.size()) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        std::uint32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        bool ok = extra >= 0 && i + extra < bytes.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const unsigned char n = static_cast<unsigned char>(bytes[i + k]);
            ok = (n & 0xC0) == 0x80;
            cp = (cp << 6) | (n & 0x3F);
        }
        static const std::uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        if (ok && cp >= kMinimum[extra]) {
            AppendUtf8(out, cp);
            i += extra + 1;
        } else {
            AppendUtf8(out, kReplacement);
            ++i;
        }
    }
    return out;
}

}  // namespace

std::string PdfTextToUtf8(const std::string& bytes) {
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE &&
        static_cast<unsigned char>(bytes[1]) == 0xFF)
        return Utf16BeToUtf8(bytes, 2);
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return CheckedUtf8(bytes, 3);
    std::string out;
    for (unsigned char c : bytes) {
        const std::uint32_t u = pdfDocEncoding[c];
        // Tab, line feed and carriage return map to themselves; other
        // unmapped codes have no character.
        AppendUtf8(out, u != 0 ? u : kReplacement);
    }
    return out;
}

}  // namespace lexaro
