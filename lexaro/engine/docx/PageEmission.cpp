#include "docx/PageEmission.h"

#include <algorithm>
#include <cmath>

#include "base/AsciiText.h"
#include "layout/PageLayout.h"
#include "docx/PictureRegistry.h"
#include "docx/Vml.h"
#include "pictures/PicturePreparation.h"

namespace lexaro {

namespace {

const char kSpacerFont[] = "宋体";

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
    void emitRun(const CharRecord& c);
    void emitRunProperties(const CharRecord& c);
    void emitColumnBreak();
    void emitFonts(const std::string& name);
    void emitSectionBreak(std::size_t section);
    void writePageSetup(const CharRecord& f, const TextSection& section, bool continuous);
    void writePageSize(double width, double height);

    EmissionState& state_;
    int page_;
    std::vector<CharRecord>& records_;
    XmlWriter& xml_;
    std::vector<PageGraphic>& pictures_;
    const PageLayout& layout_;
    // Neighbouring glyphs mostly share their run properties: their XML is
    // formatted once and repeated.
    const CharRecord* lastStyled_ = nullptr;
    std::string lastProperties_;
};

void WritePageSize(XmlWriter& xml, double width, double height) {
    xml.empty("w:pgSz", {{"w:w", Format("%f", width * 20)}, {"w:h", Format("%f", height * 20)}});
    xml.empty("w:pgMar", {{"w:top", "0"}, {"w:bottom", "0"}, {"w:left", "0"}, {"w:right", "0"}});
}

void WriteFonts(XmlWriter& xml, const std::string& name) {
    xml.empty("w:rFonts", {{"w:cs", name}, {"w:hAnsi", name}, {"w:eastAsia", name}, {"w:ascii", name}});
}

bool SameRunProperties(const CharRecord& a, const CharRecord& b) {
    return a.fontName == b.fontName && a.fontSize == b.fontSize && a.red == b.red && a.green == b.green &&
           a.blue == b.blue && a.bold == b.bold && a.italic == b.italic && a.charSpacing == b.charSpacing &&
           a.horizScaling == b.horizScaling && a.raised == b.raised && (!a.raised || a.raise == b.raise);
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

void PageWriter::emitFonts(const std::string& name) { WriteFonts(xml_, name); }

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
    xml_.start("w:pPr");
    xml_.empty("w:spacing", {{"w:before", "0"}, {"w:after", "0"}, {"w:lineRule", "exact"}, {"w:line", "200"}});
    xml_.empty("w:ind", {{"w:left", Format("%f", (s.x - columnOrigin) * 20)}});
    xml_.empty("w:jc", {{"w:val", "left"}});
    xml_.start("w:rPr");
    emitFonts(kSpacerFont);
    xml_.empty("w:sz", {{"w:val", Format("%f", 20.0)}});
    xml_.empty("w:szCs", {{"w:val", Format("%f", 20.0)}});
    xml_.end();
    xml_.end();
    if (withColumnBreak) {
        emitColumnBreak();
        state_.breakEmitted = true;
    }
    xml_.end();
}

void PageWriter::emitColumnBreak() {
    xml_.start("w:r");
    xml_.empty("w:rPr");
    xml_.empty("w:br", {{"w:type", "column"}});
    xml_.end();
}

void PageWriter::emitLine(std::size_t line, double gap) {
    const CharRecord& r = head(line);
    const TextLine& l = layout_.lines[line];
    xml_.start("w:p");
    xml_.start("w:pPr");
    xml_.empty("w:spacing", {{"w:before", Format("%f", std::max(gap, 0.0) * 20)},
                             {"w:after", "0"},
                             {"w:lineRule", "exact"},
                             {"w:line", Format("%f", (r.baseline - l.minTop) * 20)}});
    xml_.empty("w:ind", {{"w:left", Format("%f", (r.x - l.columnOrigin) * 20)}});
    xml_.empty("w:jc", {{"w:val", "left"}});
    xml_.start("w:rPr");
    emitFonts(r.fontName);
    const std::string size = Format("%f", r.fontSize * 2);
    xml_.empty("w:sz", {{"w:val", size}});
    xml_.empty("w:szCs", {{"w:val", size}});
    xml_.end();
    if (!l.tabStops.empty()) {
        xml_.start("w:tabs");
        for (double stop : l.tabStops)
            xml_.empty("w:tab", {{"w:val", "left"}, {"w:pos", Format("%d", static_cast<int>(stop - l.columnOrigin) * 20)}});
        xml_.end();
    }
    xml_.end();
    if (l.columnBreakBefore && !state_.breakEmitted) emitColumnBreak();
    for (std::size_t i : l.glyphs) emitRun(records_[i]);
    if (page_ != state_.lastPicturePage) {
        EmitPageGraphics(pictures_, xml_);
        state_.lastPicturePage = page_;
    }
    xml_.end();
}

void PageWriter::emitRun(const CharRecord& c) {
    const bool blank = IsAllSpace(c.text);
    xml_.start("w:r");
    if (c.tabBefore && !blank) xml_.empty("w:tab");
    emitRunProperties(c);
    xml_.start("w:t");
    if (blank) xml_.attr("xml:space", "preserve");
    xml_.text(c.text);
    xml_.end();
    xml_.end();
}

void PageWriter::emitRunProperties(const CharRecord& c) {
    if (!lastStyled_ || !SameRunProperties(*lastStyled_, c)) {
        XmlWriter props;
        props.start("w:rPr");
        WriteFonts(props, c.fontName);
        const std::string size = Format("%f", c.fontSize * 2);
        props.empty("w:sz", {{"w:val", size}});
        props.empty("w:szCs", {{"w:val", size}});
        props.empty("w:color", {{"w:val", Format("%02X%02X%02X", c.red, c.green, c.blue)}});
        if (c.bold) props.empty("w:b", {{"w:val", "true"}});
        if (c.italic) props.empty("w:i", {{"w:val", "true"}});
        props.empty("w:spacing", {{"w:val", Format("%.3f", c.charSpacing * 200)}});
        if (c.horizScaling != 1.0) props.empty("w:w", {{"w:val", Format("%f", c.horizScaling * 100)}});
        props.empty("w:noProof", {{"w:val", "true"}});
        if (c.raised) props.empty("w:position", {{"w:val", Format("%f", c.raise * 2)}});
        props.empty("w:kern", {{"w:val", "0"}});
        lastProperties_ = props.take();
        lastStyled_ = &c;
    }
    xml_.raw(lastProperties_);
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
    xml_.attr("w:num", Format("%d", static_cast<int>(count)));
    xml_.attr("w:equalWidth", "0");
    for (std::size_t j = 0; j < count; ++j) {
        xml_.start("w:col");
        xml_.attr("w:w", Format("%f", section.columnWidth[j] * 20));
        if (j + 1 < count) xml_.attr("w:space", Format("%f", section.columnSpace[j] * 20));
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
