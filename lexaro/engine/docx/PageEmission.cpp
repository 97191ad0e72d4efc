#include "docx/HiddenLines.h"
#include "docx/PageEmission.h"

#include <algorithm>
#include <cmath>

#include "base/AsciiText.h"
#include "layout/PageLayout.h"
#include "docx/LineRuns.h"
#include "docx/LineStack.h"
#include "docx/Measures.h"
#include "docx/PageSetup.h"
#include "docx/PictureRegistry.h"
#include "docx/RotatedTextBox.h"
#include "docx/RunWriter.h"
#include "docx/StructureEmission.h"
#include "docx/TableEmission.h"
#include "docx/Vml.h"
#include "pictures/PicturePreparation.h"

namespace lexaro {

namespace {

// twips: room kept free at a page's bottom for the readers' rounding and the
// section break's paragraph, so a full page never spills onto another.
constexpr int kPageBottomRoomTwips = 40;

class PageWriter {
public:
    PageWriter(EmissionState& state, int page, std::vector<CharRecord>& records, XmlWriter& xml,
               std::vector<PageGraphic>& pictures, const PageLayout& layout)
        : state_(state), page_(page), records_(records), xml_(xml), pictures_(pictures), layout_(layout) {
        for (const TextTable& table : layout_.tables)
            for (std::size_t g : table.graphics) {
                if (hiddenGraphics_.size() <= g) hiddenGraphics_.resize(g + 1, 0);
                hiddenGraphics_[g] = 1;
            }
        if (!state_.structure) return;
        anchorsByLine_ = AnchorsByLine(layout_, state_.structure->anchors);
        for (const LinkSpan& span : state_.structure->links) links_.push_back({span.relationshipId, span.anchor});
        lineRuns_.setLinks(&state_.structure->links, &links_);
    }

    void emitSections();
    void emitPictureOnlyPage();

private:
    const CharRecord& head(std::size_t line) const { return records_[layout_.lines[line].glyphs.front()]; }
    void emitGaps(int twips);
    void emitLine(std::size_t line, const LineSpacing& spacing);
    void emitLineRuns(const std::vector<std::size_t>& glyphs, bool upright);
    void emitTable(const TextTable& table, LineStack& stack);
    void emitTableCell(const TextTable& table, const TableCell& cell, int topTwips, int bottomTwips, int shiftTwips);
    void emitEmptyParagraph(int twips);
    void emitVerticalCell(const TextTable& table, const TableCell& cell, int bottomTwips);
    void emitPageFloats();
    void emitRotatedLines();
    void emitRotatedParagraph(const RotatedLine& line);
    void emitParagraphProperties(const std::vector<double>& tabStops, double columnOrigin, double beforeTwips,
                                 double lineTwips, double leftPoints, const RunStyle& mark, int outlineLevel = -1);
    void emitBookmarkStarts(const std::vector<const PageAnchor*>& anchors);
    void emitBookmarkEnds(const std::vector<const PageAnchor*>& anchors);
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
    // The page's bookmarks by line and its links in the run writer's terms.
    std::vector<std::vector<const PageAnchor*>> anchorsByLine_;
    std::vector<RunLink> links_;
    // Shapes that became table borders and fills: not drawn again.
    std::vector<char> hiddenGraphics_;
    bool afterTable_ = false;  // the last element written is a table
    double cellTextInset_ = 0;  // points: where a cell's text starts in a reader, right of its edge
    LineRuns lineRuns_;
};

const std::vector<const PageAnchor*> kNoAnchors;

// Sets a value for a scope and puts it back after.
class TextInset {
public:
    TextInset(double& value, double scoped) : value_(value), saved_(value) { value_ = scoped; }
    ~TextInset() { value_ = saved_; }
    TextInset(const TextInset&) = delete;
    TextInset& operator=(const TextInset&) = delete;

private:
    double& value_;
    double saved_;
};

double TwipsToPoints(int twips) { return twips / static_cast<double>(ToTwips(1)); }

// The paragraph mark's properties: the line's font and size.
RunStyle MarkStyle(const std::string& font, double fontSize) {
    RunStyle mark;
    mark.font = font;
    mark.halfPoints = std::max(ToHalfPoints(fontSize), 1);
    return mark;
}

void PageWriter::emitSections() {
    const CharRecord& first = head(layout_.sections.front().columns.front().front());
    const int limit = std::max(ToTwips(first.pageHeight), 0) - kPageBottomRoomTwips;
    int sectionTop = 0;
    for (std::size_t s = 0; s < layout_.sections.size(); ++s) {
        const TextSection& section = layout_.sections[s];
        int sectionBottom = sectionTop;
        for (std::size_t j = 0; j < section.columns.size(); ++j) {
            const TextColumn& column = section.columns[j];
            LineStack stack(sectionTop, limit);
            if (j > 0) {
                emitColumnBreak();
                stack.skip(kBreakLineTwips);
            }
            for (std::size_t t = 0; t < column.size(); ++t) {
                const TextLine& l = layout_.lines[column[t]];
                if (l.table >= 0) {
                    // A table's lines stand together in its column: it is written once, whole.
                    emitTable(layout_.tables[static_cast<std::size_t>(l.table)], stack);
                    while (t + 1 < column.size() && layout_.lines[column[t + 1]].table == l.table) ++t;
                    continue;
                }
                const int next = t + 1 < column.size() ? ToTwips(layout_.lines[column[t + 1]].baseline)
                                                       : LineStack::kNoNextLine;
                LineSpacing spacing = stack.place(ToTwips(l.baseline), ToTwips(l.baseline - l.minTop), next);
                // A reader starts every column of a section where its first
                // paragraph's space before ends: that space goes into a
                // paragraph of its own.
                if (j == 0 && t == 0 && section.columns.size() >= 2) {
                    spacing.gapTwips += spacing.beforeTwips;
                    spacing.beforeTwips = 0;
                }
                emitGaps(spacing.gapTwips);
                emitLine(column[t], spacing);
                afterTable_ = false;
            }
            sectionBottom = std::max(sectionBottom, stack.bottom());
        }
        // The document's body cannot end with a table.
        if (afterTable_ && state_.lastPageFlag && s + 1 == layout_.sections.size()) emitEmptyParagraph(kBreakLineTwips);
        emitSectionBreak(s);
        sectionTop = sectionBottom;
    }
}

// Empty paragraphs of exact height, twips in all.
void PageWriter::emitGaps(int twips) {
    while (twips > 0) {
        const int height = std::min(twips, kMostBeforeTwips);
        xml_.start("w:p");
        emitParagraphProperties({}, 0, 0, height, 0, RunStyle());
        xml_.end();
        twips -= height;
    }
}

void PageWriter::emitEmptyParagraph(int twips) {
    xml_.start("w:p");
    emitParagraphProperties({}, 0, 0, twips, 0, RunStyle());
    xml_.end();
    afterTable_ = false;
}

// The table stands where the line stack has come to, after empty paragraphs
// that bring it down to its top. The page's pictures go into the first of
// them when no line came before; two tables are parted by a paragraph.
void PageWriter::emitTable(const TextTable& table, LineStack& stack) {
    // A reader draws a row's top border below the row's edge: the table
    // stands half a border higher, so the rules fall where the PDF has them.
    const int top = ToTwips(table.top()) - TableTopBorderTwips(table) / 2;
    int gap = std::max(top - stack.bottom(), 0);
    const bool floats = page_ != state_.lastPicturePage;
    if (floats || afterTable_) gap = std::max(gap, kBreakLineTwips);
    // A reader draws the bottom border below the last row.
    const int bottomBorder = TableBottomBorderTwips(table);
    std::vector<int> heights = RowTwips(table);
    FitTableAbove(stack.limit() - stack.bottom() - bottomBorder, floats || afterTable_ ? kBreakLineTwips : 0, gap,
                  heights);
    if (floats) {
        const int first = std::min(gap, kMostBeforeTwips);
        xml_.start("w:p");
        emitParagraphProperties({}, 0, 0, first, 0, RunStyle());
        emitPageFloats();
        xml_.end();
        stack.skip(first);
        gap -= first;
    }
    emitGaps(gap);
    stack.skip(gap);

    const int tableTop = stack.bottom();
    const int height = WriteTable(xml_, table, heights, tableTop, RowHeightRule::Exact, [&](const CellPlace& place) {
        const TableCell& cell = place.cell;
        if (!place.continuation && cell.vertical)
            emitVerticalCell(table, cell, place.bottom);
        else if (place.continuation || cell.lines.empty())
            emitEmptyParagraph(kBreakLineTwips);
        else
            emitTableCell(table, cell, place.rowTop + CellBorderTwips(cell.borders[kSideTop]), place.bottom,
                          tableTop - top);
    });
    stack.skip(height + bottomBorder);
    afterTable_ = true;
}

// A cell's lines, stacked from its top as a column's are from the page's.
void PageWriter::emitTableCell(const TextTable& table, const TableCell& cell, int topTwips, int bottomTwips,
                               int shiftTwips) {
    // The text starts after the cell's left border, the table stands half
    // its first border left: the lines' indents make up the difference.
    const TextInset inset(cellTextInset_,
                          TwipsToPoints(CellBorderTwips(cell.borders[kSideLeft]) - LeftBorderTwips(table) / 2));
    LineStack stack(topTwips, bottomTwips);
    for (std::size_t t = 0; t < cell.lines.size(); ++t) {
        const TextLine& l = layout_.lines[cell.lines[t]];
        const int next = t + 1 < cell.lines.size() ? ToTwips(layout_.lines[cell.lines[t + 1]].baseline) + shiftTwips
                                                   : LineStack::kNoNextLine;
        const LineSpacing spacing =
            stack.place(ToTwips(l.baseline) + shiftTwips, ToTwips(l.baseline - l.minTop), next);
        emitGaps(spacing.gapTwips);
        emitLine(cell.lines[t], spacing);
    }
}

// Text read bottom to top: the reader turns the cell, so its lines stack
// from the cell's left edge and each starts its indent above the cell's bottom.
void PageWriter::emitVerticalCell(const TextTable& table, const TableCell& cell, int bottomTwips) {
    const std::size_t c = static_cast<std::size_t>(cell.column);
    // Readers give a turned paragraph no space before: each line's exact
    // height alone brings its baseline (four fifths down) to its place.
    int cursor = ToTwips(table.columnX[c]);
    const double bottom = table.rowY[static_cast<std::size_t>(cell.row + cell.rowSpan)];
    for (const RotatedLine& line : cell.verticalLines) {
        const int height = std::max((ToTwips(line.originX) - cursor) * 5 / 4, kBreakLineTwips);
        cursor += height;
        const CharRecord& first = records_[line.glyphs.front()];
        xml_.start("w:p");
        emitParagraphProperties({}, 0, 0, height, bottom - line.originY, MarkStyle(first.fontName, first.fontSize));
        emitLineRuns(line.glyphs, false);
        xml_.end();
    }
    (void)bottomTwips;
}

// The break ends the column; its paragraph mark opens the next one as a
// line of kBreakLineTwips.
void PageWriter::emitColumnBreak() {
    xml_.start("w:p");
    emitParagraphProperties({}, 0, 0, kBreakLineTwips, 0, RunStyle());
    xml_.start("w:r");
    xml_.empty("w:br", {{"w:type", "column"}});
    xml_.end();
    xml_.end();
}

void PageWriter::emitLine(std::size_t line, const LineSpacing& spacing) {
    const CharRecord& r = head(line);
    const TextLine& l = layout_.lines[line];
    const std::vector<const PageAnchor*>& anchors = line < anchorsByLine_.size() ? anchorsByLine_[line] : kNoAnchors;
    xml_.start("w:p");
    const double origin = l.columnOrigin + cellTextInset_;
    emitParagraphProperties(l.tabStops, origin, spacing.beforeTwips, spacing.lineTwips, r.x - origin,
                            MarkStyle(r.fontName, r.fontSize), OutlineLevelOf(anchors));
    emitBookmarkStarts(anchors);
    emitLineRuns(l.glyphs, true);
    if (AllHidden(records_, l.glyphs)) WriteVisibleSpace(xml_, MarkStyle(r.fontName, r.fontSize));
    emitPageFloats();
    emitBookmarkEnds(anchors);
    xml_.end();
}

// The page's pictures and rotated text boxes, once, in its first paragraph.
void PageWriter::emitPageFloats() {
    if (page_ == state_.lastPicturePage) return;
    EmitPageGraphics(pictures_, xml_, hiddenGraphics_);
    emitRotatedLines();
    state_.lastPicturePage = page_;
}

void PageWriter::emitRotatedLines() {
    WriteRotatedLines(xml_, layout_.rotatedLines, page_, [&](const RotatedLine& line) { emitRotatedParagraph(line); });
}

void PageWriter::emitRotatedParagraph(const RotatedLine& line) {
    const CharRecord& first = records_[line.glyphs.front()];
    xml_.start("w:p");
    emitParagraphProperties({}, 0, 0, PlaceRotatedLine(line).lineHeight * 20, 0,
                            MarkStyle(first.fontName, first.fontSize));
    emitLineRuns(line.glyphs, false);
    xml_.end();
}

void PageWriter::emitBookmarkStarts(const std::vector<const PageAnchor*>& anchors) {
    for (const PageAnchor* a : anchors)
        xml_.empty("w:bookmarkStart", {{"w:id", IntegerText(a->id)}, {"w:name", a->name}});
}

void PageWriter::emitBookmarkEnds(const std::vector<const PageAnchor*>& anchors) {
    for (const PageAnchor* a : anchors) xml_.empty("w:bookmarkEnd", {{"w:id", IntegerText(a->id)}});
}

// Children in the schema's pPr order: tabs, spacing, ind, jc, outlineLvl, rPr.
void PageWriter::emitParagraphProperties(const std::vector<double>& tabStops, double columnOrigin,
                                         double beforeTwips, double lineTwips, double leftPoints,
                                         const RunStyle& mark, int outlineLevel) {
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
    if (outlineLevel >= 0) xml_.empty("w:outlineLvl", {{"w:val", IntegerText(outlineLevel)}});
    const std::string markXml = RunPropertiesXml(mark);
    if (!markXml.empty()) xml_.raw(markXml);
    xml_.end();
}

void PageWriter::emitLineRuns(const std::vector<std::size_t>& glyphs, bool upright) {
    RunWriter runs(xml_);
    lineRuns_.write(records_, glyphs, upright, runs);
    runs.flush();
}

void PageWriter::emitSectionBreak(std::size_t section) {
    const TextSection& s = layout_.sections[section];
    const CharRecord& f = head(s.columns.front().front());
    WriteSectionBreak(xml_, state_, page_, section + 1 == layout_.sections.size(), layout_.sections.size() >= 2,
                      [&](bool continuous) { writePageSetup(f, s, continuous); });
}

void PageWriter::writePageSize(double width, double height) { WritePageSize(xml_, width, height); }

void PageWriter::writePageSetup(const CharRecord& f, const TextSection& section, bool continuous) {
    if (continuous) xml_.empty("w:type", {{"w:val", "continuous"}});
    writePageSize(f.pageWidth, f.pageHeight);
    WriteSectionColumns(xml_, section);
}

void PageWriter::emitPictureOnlyPage() {
    if (pictures_.empty() && layout_.rotatedLines.empty()) return;
    std::vector<const PageAnchor*> anchors;
    if (state_.structure)
        for (const PageAnchor& a : state_.structure->anchors) anchors.push_back(&a);
    xml_.start("w:p");
    emitBookmarkStarts(anchors);
    emitPageFloats();
    emitBookmarkEnds(anchors);
    xml_.end();
    double width, height;
    if (!pictures_.empty()) {
        width = pictures_.front().pageWidth;
        height = pictures_.front().pageHeight;
    } else {
        const CharRecord& r = records_[layout_.rotatedLines.front().glyphs.front()];
        width = r.pageWidth;
        height = r.pageHeight;
    }
    if (!state_.lastPageFlag) {
        xml_.start("w:p");
        xml_.start("w:pPr");
    }
    xml_.start("w:sectPr");
    writePageSize(width, height);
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
    EmitLaidOutPage(state, page, records, LayoutPage(records, pictures), xml, pictures);
}

void EmitLaidOutPage(EmissionState& state, int page, std::vector<CharRecord>& records, const PageLayout& layout,
                     XmlWriter& xml, std::vector<PageGraphic>& pictures) {
    PageWriter writer(state, page, records, xml, pictures, layout);
    if (!layout.sections.empty())
        writer.emitSections();
    else if (!pictures.empty() || !layout.rotatedLines.empty())
        writer.emitPictureOnlyPage();
    else if (!records.empty())  // only blank glyphs: the page is still a page
        EmitBlankPage(state, records.front().pageWidth, records.front().pageHeight, xml);
}

}  // namespace lexaro
