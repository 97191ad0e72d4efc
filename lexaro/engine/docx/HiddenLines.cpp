#include "docx/HiddenLines.h"

namespace lexaro {

bool AllHidden(const std::vector<CharRecord>& records, const std::vector<std::size_t>& glyphs) {
    for (std::size_t g : glyphs)
        if (!records[g].invisible) return false;
    return !glyphs.empty();
}

void WriteVisibleSpace(XmlWriter& xml, const RunStyle& style) {
    xml.start("w:r");
    xml.raw(RunPropertiesXml(style));
    xml.start("w:t");
    xml.attr("xml:space", "preserve");
    xml.text(" ");
    xml.end();
    xml.end();
}

}  // namespace lexaro
