#include "docx/PageSetup.h"

#include <algorithm>

#include "docx/Measures.h"

namespace lexaro {

void WritePageSize(XmlWriter& xml, double width, double height) {
    xml.empty("w:pgSz", {{"w:w", Twips(width)}, {"w:h", Twips(height)}});
    xml.empty("w:pgMar", {{"w:top", "0"},
                          {"w:right", "0"},
                          {"w:bottom", "0"},
                          {"w:left", "0"},
                          {"w:header", "0"},
                          {"w:footer", "0"},
                          {"w:gutter", "0"}});
}

void WriteSectionColumns(XmlWriter& xml, const TextSection& section) {
    if (section.columnCount == 1 || section.columnWidth.empty()) return;
    const std::size_t count = section.columnWidth.size();
    xml.start("w:cols");
    xml.attr("w:num", IntegerText(static_cast<int>(count)));
    xml.attr("w:equalWidth", "0");
    for (std::size_t j = 0; j < count; ++j) {
        xml.start("w:col");
        xml.attr("w:w", Twips(std::max(section.columnWidth[j], 0.0)));
        if (j + 1 < count) xml.attr("w:space", Twips(std::max(section.columnSpace[j], 0.0)));
        xml.end();
    }
    xml.end();
}

}  // namespace lexaro
