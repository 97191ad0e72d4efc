#include "docx/FontTablePart.h"

#include <cstdio>

#include "docx/XmlWriter.h"

namespace lexaro {

namespace {

const char* const kEmbedElements[kFaceStyles] = {"w:embedRegular", "w:embedBold", "w:embedItalic",
                                                 "w:embedBoldItalic"};

std::string HexByte(int value) {
    char text[3];
    std::snprintf(text, sizeof text, "%02X", value & 0xFF);
    return text;
}

std::string Hex32(std::uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(value));
    return text;
}

void WriteFont(XmlWriter& xml, const FontTableEntry& entry) {
    const FontDescription& d = entry.description;
    xml.start("w:font");
    xml.attr("w:name", entry.name);
    if (!d.altName.empty()) xml.empty("w:altName", {{"w:val", d.altName}});
    if (!d.panose.empty()) xml.empty("w:panose1", {{"w:val", d.panose}});
    xml.empty("w:charset", {{"w:val", HexByte(d.charset)}});
    xml.empty("w:family", {{"w:val", d.family}});
    xml.empty("w:pitch", {{"w:val", d.pitch}});
    if (d.hasSignature)
        xml.empty("w:sig", {{"w:usb0", Hex32(d.unicodeRanges[0])},
                            {"w:usb1", Hex32(d.unicodeRanges[1])},
                            {"w:usb2", Hex32(d.unicodeRanges[2])},
                            {"w:usb3", Hex32(d.unicodeRanges[3])},
                            {"w:csb0", Hex32(d.codePageRanges[0])},
                            {"w:csb1", Hex32(d.codePageRanges[1])}});
    for (int style = 0; style < kFaceStyles; ++style) {
        const EmbeddedFaceRef& face = entry.embedded[static_cast<std::size_t>(style)];
        if (face.relationshipId.empty()) continue;
        xml.empty(kEmbedElements[style], {{"r:id", face.relationshipId}, {"w:fontKey", face.fontKey}});
    }
    xml.end();
}

}  // namespace

std::string FontTableXml(const std::vector<FontTableEntry>& entries) {
    XmlWriter xml;
    xml.raw("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n");
    xml.start("w:fonts");
    xml.attr("xmlns:r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships");
    xml.attr("xmlns:w", "http://schemas.openxmlformats.org/wordprocessingml/2006/main");
    for (const FontTableEntry& entry : entries) WriteFont(xml, entry);
    return xml.take();
}

std::vector<FontTableEntry> FontTableEntries(const FontUsage& usage) {
    std::vector<FontTableEntry> entries;
    for (const auto& font : usage.fonts()) {
        FontTableEntry entry;
        entry.name = font.first;
        entry.description = DescribeFont(font.first);
        entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace lexaro
