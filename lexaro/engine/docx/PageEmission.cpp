#include "docx/PageEmission.h"

#include <algorithm>
#include <cmath>

#include "base/AsciiText.h"
#include "layout/PageLayout.h"
#include "docx/GlyphRunStyle.h"
#include "docx/Measures.h"
#include "docx/PictureRegistry.h"
#include "docx/RunWriter.h"
#include "docx/Vml.h"
#include "pictures/PicturePreparation.h"

namespace lexaro {

namespace {

const char kSpacerFont[] = "宋体";
constexpr double kSpacerFontSize = 10;  // points

class PageWriter {
public:
    PageWriter(EmissionState& state, int page, std::vector<CharRecord>& records, XmlWriter& xml,
               std::vector<PageGraphic>& pictures, const PageLayout& layout)
        : state_(state), page_(page), records_(records), xml_(xml), pictures_(pictures), layout_(layout) {}

    void emitSections();
    void emitPictureOnlyPage();

private:
    const CharRecord& head(std::size_t line) const { return records_[layout_.lines[line].glyphs.front()]; }
    double emitSpacers(std::size_t line);
    void emitSpacer(std::size_t referenceLine, bool withColumnBreak);
    void emitLine(std::size_t line, double gap);
    void emitLineRuns(const TextLine& l);
    void emitParagraphProperties(const std::vector<double>& tabStops, double columnOrigin, double beforeTwips,
                                 double lineTwips, double leftPoints, const RunStyle& mark);
    void emitColumnBreak();
    void emitSectionBreak(std::size_t section);
    void writePageSetup(const CharRecord& f, const TextSection& section, bool continuous);
    void writePageSize(double width, double height);

    EmissionState& state_;
    int page_;
    std::vector<CharRecord>& records_;
    XmlWriter& xml_;
    std::vector<PageGraphic>& pictures_;
    const PageLayout& layout_;
};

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

// The paragraph mark's properties: the line's font and size.
RunStyle MarkStyle(const std::string& font, double fontSize) {
    RunStyle mark;
    mark.font = font;
    mark.halfPoints = std::max(ToHalfPoints(fontSize), 1);
    return mark;
}

void PageWriter::emitSections() {
    for (std::size_t s = 0; s < layout_.sections.size(); ++s) {
        for (const TextColumn& column : layout_.sections[s].columns)
            for (std::size_t line : column) {
                const double gap = emitSpacers(line);
                emitLine(line, gap);
            }
        emitSectionBreak(s);
    }
}

double PageWriter::emitSpacers(std::size_t line) {
    const TextLine& l = layout_.lines[line];
    std::size_t reference = line;
    double gap;
    if (l.previous == -1) {
        gap = std::max(l.top, 0.0);
    } else if (l.previous >= 0 && static_cast<std::size_t>(l.previous) < layout_.lines.size()) {
        reference = static_cast<std::size_t>(l.previous);
        gap = std::max(l.minTop - head(reference).baseline, 0.0);
    } else {
        gap = 0;
    }
    state_.breakEmitted = false;
    // Text far below the page must not turn into a flood of spacers: no
    // more than the page's height of them.
    const double most = std::max(head(line).pageHeight, 0.0) / kSpacerHeight + 1;
    const int n = static_cast<int>(std::min(gap / kSpacerHeight, most));
    if (n < 1) return gap;
    for (int i = 0; i < n; ++i) emitSpacer(reference, i == 0 && l.columnBreakBefore);
    return gap - kSpacerHeight * n;
}

void PageWriter::emitSpacer(std::size_t referenceLine, bool withColumnBreak) {
    const CharRecord& s = head(referenceLine);
    const double columnOrigin = layout_.lines[referenceLine].columnOrigin;
    xml_.start("w:p");
    emitParagraphProperties({}, columnOrigin, 0, kSpacerHeight * 20, s.x - columnOrigin,
                            MarkStyle(kSpacerFont, kSpacerFontSize));
    if (withColumnBreak) {
        emitColumnBreak();
        state_.breakEmitted = true;
    }
    xml_.end();
}

void PageWriter::emitColumnBreak() {
    xml_.start("w:r");
    xml_.empty("w:br", {{"w:type", "column"}});
    xml_.end();
}

void PageWriter::emitLine(std::size_t line, double gap) {
    const CharRecord& r = head(line);
    const TextLine& l = layout_.lines[line];
    xml_.start("w:p");
    emitParagraphProperties(l.tabStops, l.columnOrigin, std::max(gap, 0.0) * 20, (r.baseline - l.minTop) * 20,
                            r.x - l.columnOrigin, MarkStyle(r.fontName, r.fontSize));
    if (l.columnBreakBefore && !state_.breakEmitted) emitColumnBreak();
    emitLineRuns(l);
    if (page_ != state_.lastPicturePage) {
        EmitPageGraphics(pictures_, xml_);
        state_.lastPicturePage = page_;
    }
    xml_.end();
}

// Children in the schema's pPr order: tabs, spacing, ind, jc, rPr.
void PageWriter::emitParagraphProperties(const std::vector<double>& tabStops, double columnOrigin,
                                         double beforeTwips, double lineTwips, double leftPoints,
                                         const RunStyle& mark) {
    xml_.start("w:pPr");
    if (!tabStops.empty()) {
        xml_.start("w:tabs");
        for (double stop : tabStops) xml_.empty("w:tab", {{"w:val", "left"}, {"w:pos", Twips(stop - columnOrigin)}});
        xml_.end();
    }
    xml_.empty("w:spacing", {{"w:before", IntegerText(RoundToInt(beforeTwips))},
                             {"w:after", "0"},
                             {"w:line", IntegerText(RoundToInt(lineTwips))},
                             {"w:lineRule", "exact"}});
    xml_.empty("w:ind", {{"w:left", Twips(leftPoints)}});
    xml_.empty("w:jc", {{"w:val", "left"}});
    const std::string markXml = RunPropertiesXml(mark);
    if (!markXml.empty()) xml_.raw(markXml);
    xml_.end();
}

void PageWriter::emitLineRuns(const TextLine& l) {
    RunWriter runs(xml_);
    GapSpacing gaps;
    int previousSpacing = 0;
    for (std::size_t i : l.glyphs) {
        const CharRecord& c = records_[i];
        const bool blank = IsAllSpace(c.text);
        if (c.tabBefore) gaps.reset();
        RunStyle style = GlyphRunStyle(c);
        if (blank) style.spacingTwips = gaps.place(GlyphSpacingTwips(c), previousSpacing);
        previousSpacing = style.spacingTwips;
        runs.add(style, c.text, c.tabBefore && !blank);
    }
    runs.flush();
}

void PageWriter::emitSectionBreak(std::size_t section) {
    const TextSection& s = layout_.sections[section];
    const CharRecord& f = head(s.columns.front().front());
    const bool last = section + 1 == layout_.sections.size();
    if (state_.lastPageFlag && last) {
        xml_.start("w:sectPr");
        if (layout_.sections.size() >= 2) xml_.empty("w:type", {{"w:val", "continuous"}});
        writePageSetup(f, s, false);
        xml_.end();
        return;
    }
    const bool continuous = page_ == state_.lastBreakPage;
    xml_.start("w:p");
    xml_.start("w:pPr");
    xml_.start("w:sectPr");
    writePageSetup(f, s, continuous);
    xml_.end();
    xml_.end();
    xml_.end();
    if (!continuous) state_.lastBreakPage = page_;
}

void PageWriter::writePageSize(double width, double height) { WritePageSize(xml_, width, height); }

void PageWriter::writePageSetup(const CharRecord& f, const TextSection& section, bool continuous) {
    if (continuous) xml_.empty("w:type", {{"w:val", "continuous"}});
    writePageSize(f.pageWidth, f.pageHeight);
    if (section.columnCount == 1 || section.columnWidth.empty()) return;
    const std::size_t count = section.columnWidth.size();
    xml_.start("w:cols");
    xml_.attr("w:num", IntegerText(static_cast<int>(count)));
    xml_.attr("w:equalWidth", "0");
    for (std::size_t j = 0; j < count; ++j) {
        xml_.start("w:col");
        xml_.attr("w:w", Twips(std::max(section.columnWidth[j], 0.0)));
        if (j + 1 < count) xml_.attr("w:space", Twips(std::max(section.columnSpace[j], 0.0)));
        xml_.end();
    }
    xml_.end();
}

void PageWriter::emitPictureOnlyPage() {
    if (pictures_.empty()) return;
    xml_.start("w:p");
    EmitPageGraphics(pictures_, xml_);
    xml_.end();
    const PageGraphic& p = pictures_.front();
    if (!state_.lastPageFlag) {
        xml_.start("w:p");
        xml_.start("w:pPr");
    }
    xml_.start("w:sectPr");
    writePageSize(p.pageWidth, p.pageHeight);
    xml_.end();
    if (!state_.lastPageFlag) {
        xml_.end();
        xml_.end();
    }
}

}  // namespace

void EmitBlankPage(EmissionState& state, double pageWidth, double pageHeight, XmlWriter& xml) {
    // An empty paragraph that carries the page's size as its section.
    if (state.lastPageFlag) {
        xml.empty("w:p");
    } else {
        xml.start("w:p");
        xml.start("w:pPr");
    }
    xml.start("w:sectPr");
    WritePageSize(xml, pageWidth, pageHeight);
    xml.end();
    if (!state.lastPageFlag) {
        xml.end();
        xml.end();
    }
}

void EmitPage(EmissionState& state, int page, std::vector<CharRecord>& records, XmlWriter& xml,
              std::vector<PageGraphic>& pictures) {
    const PageLayout layout = LayoutPage(records);
    PageWriter writer(state, page, records, xml, pictures, layout);
    if (layout.sections.empty())
        writer.emitPictureOnlyPage();
    else
        writer.emitSections();
}

}  // namespace lexaro
