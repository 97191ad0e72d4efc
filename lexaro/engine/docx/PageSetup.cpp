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

void WriteSectionBreak(XmlWriter& xml, EmissionState& state, int page, bool lastSection, bool severalSections,
                       const std::function<void(bool continuous)>& setup) {
    if (state.lastPageFlag && lastSection) {
        xml.start("w:sectPr");
        setup(severalSections);
        xml.end();
        return;
    }
    const bool continuous = page == state.lastBreakPage;
    xml.start("w:p");
    xml.start("w:pPr");
    xml.empty("w:spacing", {{"w:before", "0"}, {"w:after", "0"}, {"w:line", IntegerText(kBreakLineTwips)},
                            {"w:lineRule", "exact"}});
    xml.start("w:sectPr");
    setup(continuous);
    xml.end();
    xml.end();
    xml.end();
    if (!continuous) state.lastBreakPage = page;
}

}  // namespace lexaro
