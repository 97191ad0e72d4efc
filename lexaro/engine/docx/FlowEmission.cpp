#include "docx/HiddenLines.h"
#include "docx/FlowEmission.h"

#include <algorithm>
#include <cstdint>

#include "base/AsciiText.h"
#include "base/Utf8.h"
#include "docx/GlyphRunStyle.h"
#include "docx/LineRuns.h"
#include "docx/LineStack.h"
#include "docx/Measures.h"
#include "docx/PageSetup.h"
#include "docx/RotatedTextBox.h"
#include "docx/RunningParts.h"
#include "docx/RunWriter.h"
#include "docx/StructureEmission.h"
#include "docx/TableEmission.h"
#include "docx/Vml.h"
#include "layout/BlockDetection.h"
#include "layout/PageLayout.h"

namespace lexaro {

namespace {

// twips: room kept free at a page's bottom for the readers' rounding and the
// page break's paragraph, so a full page never spills onto another.
constexpr int kPageBottomRoomTwips = 40;
// points: room past a flowing paragraph's right edge, so that a line the PDF
// ends at the edge still ends inside it (readers set the letters a little
// wider than the PDF); more lets the next word move up.
constexpr double kFlowRightSlack = 1.5;
// font sizes: the exact line height of a block of one line (the distance to
// the next line caps it), room for the lines an edit adds.
constexpr double kLoneLinePitchSizes = 1.2;
// half-points: the paragraph mark beside an inline picture, so small that
// the picture alone makes the line's height.
constexpr int kInlinePictureMarkHalfPoints = 2;

const char kSoftHyphen[] = "\u00AD";

const char* JustificationOf(BlockAlignment alignment) {
    switch (alignment) {
    case BlockAlignment::Left: return "left";
    case BlockAlignment::Centre: return "center";
    case BlockAlignment::Right: return "right";
    case BlockAlignment::Justified: return "both";
    }
    return "left";
}

// A lower-case letter of the scripts hyphenation mostly meets: Latin, Greek, Cyrillic.
bool IsLowerLetter(std::uint32_t c) {
    if (c >= 'a' && c <= 'z') return true;
    if (c >= 0xDF && c <= 0xFF) return c != 0xF7;
    if (c >= 0x100 && c <= 0x17F) return c % 2 == 1;
    return (c >= 0x3AC && c <= 0x3CE) || (c >= 0x430 && c <= 0x45F);
}

std::uint32_t FirstCodePoint(const std::string& text) {
    std::size_t at = 0;
    return text.empty() ? 0 : NextUtf8CodePoint(text, at);
}

std::uint32_t LastCodePoint(const std::string& text) {
    std::uint32_t last = 0;
    for (std::size_t at = 0; at < text.size();) last = NextUtf8CodePoint(text, at);
    return last;
}

bool IsHyphen(const std::string& text) { return text == "-" || text == "\u2010" || text == kSoftHyphen; }

// The paragraph's properties, in the schema's pPr order.
struct ParagraphLook {
    std::string style;
    int numId = 0, level = 0;
    const std::vector<double>* tabStops = nullptr;
    double tabOrigin = 0;
    int beforeTwips = 0, lineTwips = 0;
    double left = 0, right = 0, first = 0;  // points; first > 0 a first-line indent, < 0 hanging
    bool writeRight = true;
    const char* justification = "left";
    int outlineLevel = -1;
    RunStyle mark;
};

class FlowWriter {
public:
    FlowWriter(EmissionState& state, FlowDocument& document, int page, std::vector<CharRecord>& records,
               XmlWriter& xml, std::vector<PageGraphic>& pictures, const PageLayout& layout)
        : state_(state), document_(document), page_(page), records_(records), xml_(xml), pictures_(pictures),
          layout_(layout), pageIndex_(document.pageCount() - 1) {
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
    // A candidate's paragraph as a header or footer holds it: no space before, no style or numbering.
    std::string runningParagraph(const TextBlock& block, ParagraphLook look);

private:
    struct Box {
        double left = 0, right = 0;
    };
    const CharRecord& head(std::size_t line) const { return records_[layout_.lines[line].glyphs.front()]; }
    Box wordColumn(const TextSection& section, const TextColumn& column) const;
    // What a column holds, top to bottom: blocks of lines, and tables (table >= 0).
    struct Item {
        TextBlock block;
        int table = -1;
        int picture = -1;  // a picture standing alone between paragraphs
    };
    // How a stretch of items is placed: baselines moved by shiftTwips, no
    // line below limitTwips, and where running heads and footers may be.
    struct Placement {
        int shiftTwips = 0;
        int limitTwips = 0;
        bool ownGapFirst = false;
        bool headZone = false, footZone = false;
    };
    std::vector<Item> itemsOf(const TextColumn& column, bool inCell);
    void chooseInlinePictures();
    bool standsAlone(std::size_t picture) const;
    void addInlinePictures(std::vector<Item>& items) const;
    void emitInlinePicture(const PageGraphic& picture, const Box& box, LineStack& stack);
    int firstBaselineTwips(const Item& item) const;
    void emitItems(const std::vector<Item>& items, const Box& box, LineStack& stack, const Placement& place);
    void emitTable(const TextTable& table, LineStack& stack);
    void emitCell(const TextTable& table, const TableCell& cell, int topTwips, int bottomTwips, int shiftTwips);
    void emitVerticalCell(const TextTable& table, const TableCell& cell);
    // The candidate's id (-1 for none); its number goes into the page's zone.
    int runningCandidate(const TextBlock& block, FlowDocument::Zone zone);
    ParagraphLook emitBlock(const TextBlock& block, const Box& box, const LineSpacing& spacing, int lineTwips,
                            bool floats);
    void emitParagraph(const TextBlock& block, const ParagraphLook& look, bool floats);
    ParagraphLook lookOf(const TextBlock& block, const Box& box);
    void emitProperties(const ParagraphLook& look);
    void emitBlockRuns(const TextBlock& block);
    void emitGaps(int twips);
    void emitColumnBreak();
    void emitSectionBreak(std::size_t section);
    void emitPageFloats();
    void emitTurnedLine(const RotatedLine& line, int lineTwips, double left);
    bool blockHidden(const TextBlock& block) const;
    void emitRotatedLines();
    std::vector<const PageAnchor*> anchorsOf(const TextBlock& block) const;

    EmissionState& state_;
    FlowDocument& document_;
    int page_;
    std::vector<CharRecord>& records_;
    XmlWriter& xml_;
    std::vector<PageGraphic>& pictures_;
    const PageLayout& layout_;
    std::vector<std::vector<const PageAnchor*>> anchorsByLine_;
    std::vector<RunLink> links_;
    LineRuns lineRuns_;
    double bodySize_ = 0;
    int limit_ = 0;
    int pageIndex_ = 0;  // the page's place in the document, 0 for the first
    PageRunning running_;
    std::string headNumberText_, footNumberText_;
    // Shapes that became table borders and fills, and pictures written
    // inline: not drawn again on the page.
    std::vector<char> hiddenGraphics_;
    std::vector<std::size_t> inlinePictures_;  // by top
    bool afterTable_ = false;  // the last element written is a table
};

std::string LineText(const std::vector<CharRecord>& records, const TextLine& line) {
    std::string text;
    for (std::size_t i : line.glyphs) text += records[i].text;
    return text;
}

std::string RunningKey(const std::string& text, double baseline, FlowDocument::Zone zone) {
    std::string key = zone == FlowDocument::Zone::Head ? "head|" : "foot|";
    return key + IntegerText(RoundToInt(baseline / 2)) + "|" + FoldRunningText(text);
}

FlowWriter::Box FlowWriter::wordColumn(const TextSection& section, const TextColumn& column) const {
    const CharRecord& first = head(column.front());
    if (section.columnWidth.size() < 2) return {0, first.pageWidth};
    const double origin = layout_.lines[column.front()].columnOrigin;
    std::size_t r = 0;
    for (std::size_t k = 1; k < section.columnX.size(); ++k)
        if (section.columnX[k] == origin) r = k;
    const double left = r == 0 ? 0 : section.columnX[r];
    return {left, left + section.columnWidth[r]};
}

// A paragraph mark in the font and size of a glyph.
RunStyle MarkOf(const CharRecord& glyph) {
    RunStyle mark;
    mark.font = glyph.fontName;
    mark.halfPoints = std::max(ToHalfPoints(glyph.fontSize), 1);
    return mark;
}

void FlowWriter::emitSections() {
    bodySize_ = BodyFontSize(records_);
    chooseInlinePictures();
    limit_ = std::max(ToTwips(head(layout_.sections.front().columns.front().front()).pageHeight), 0) -
             kPageBottomRoomTwips;
    int sectionTop = 0;
    for (std::size_t s = 0; s < layout_.sections.size(); ++s) {
        const TextSection& section = layout_.sections[s];
        int sectionBottom = sectionTop;
        for (std::size_t j = 0; j < section.columns.size(); ++j) {
            LineStack stack(sectionTop, limit_);
            if (j > 0) {
                emitColumnBreak();
                stack.skip(kBreakLineTwips);
            }
            const bool single = section.columns.size() == 1;
            Placement place;
            place.limitTwips = limit_;
            place.ownGapFirst = j == 0 && section.columns.size() >= 2;
            place.headZone = single && s == 0;
            place.footZone = single && s + 1 == layout_.sections.size();
            std::vector<Item> items = itemsOf(section.columns[j], false);
            addInlinePictures(items);
            emitItems(items, wordColumn(section, section.columns[j]), stack, place);
            sectionBottom = std::max(sectionBottom, stack.bottom());
        }
        // The document's body cannot end with a table.
        if (afterTable_ && state_.lastPageFlag && s + 1 == layout_.sections.size()) emitGaps(kBreakLineTwips);
        emitSectionBreak(s);
        sectionTop = sectionBottom;
    }
}

int FlowWriter::runningCandidate(const TextBlock& block, FlowDocument::Zone zone) {
    const TextLine& line = layout_.lines[block.lines.front()];
    const double pageHeight = head(block.lines.front()).pageHeight;
    if (block.lines.size() != 1) return -1;
    if (zone == FlowDocument::Zone::Head ? line.bottom > pageHeight * kRunningZone
                                         : line.top < pageHeight * (1 - kRunningZone))
        return -1;
    const std::string text = LineText(records_, line);
    const RunningNumber number = FindRunningNumber(text);
    const int id = document_.runningCandidate(zone, RunningKey(text, line.baseline, zone), pageIndex_, number.value);
    const bool isHead = zone == FlowDocument::Zone::Head;
    (isHead ? running_.headNumber : running_.footNumber) = number.value;
    (isHead ? running_.headFormat : running_.footFormat) = static_cast<int>(number.format);
    (isHead ? headNumberText_ : footNumberText_) = number.value >= 0 ? text.substr(number.at, number.size) : "";
    return id;
}

std::vector<FlowWriter::Item> FlowWriter::itemsOf(const TextColumn& column, bool inCell) {
    double textLeft = kFarTop, textRight = -kFarTop;
    for (std::size_t l : column) {
        if (!inCell && layout_.lines[l].table >= 0) continue;
        textLeft = std::min(textLeft, LineLeft(records_, layout_.lines[l]));
        textRight = std::max(textRight, LineRight(records_, layout_.lines[l]));
    }
    std::vector<Item> items;
    TextColumn run;
    auto flush = [&] {
        if (run.empty()) return;
        for (TextBlock& block : DetectBlocks(records_, layout_, run, textLeft, textRight, bodySize_))
            items.push_back({std::move(block), -1});
        run.clear();
    };
    for (std::size_t t = 0; t < column.size(); ++t) {
        const int table = layout_.lines[column[t]].table;
        if (inCell || table < 0) {
            run.push_back(column[t]);
            continue;
        }
        // A table's lines stand together in its column: it is one item.
        flush();
        items.push_back({TextBlock(), table});
        while (t + 1 < column.size() && layout_.lines[column[t + 1]].table == table) ++t;
    }
    flush();
    return items;
}

// A picture alone in the band of the page it covers, with nothing beside,
// above or below it in that band, on a page of one column: it can go
// inline in a paragraph of its own, where an edit above it moves it along.
void FlowWriter::chooseInlinePictures() {
    if (layout_.sections.size() != 1 || layout_.sections.front().columns.size() != 1) return;
    for (std::size_t k = 0; k < pictures_.size(); ++k)
        if (standsAlone(k)) inlinePictures_.push_back(k);
    std::sort(inlinePictures_.begin(), inlinePictures_.end(),
              [&](std::size_t a, std::size_t b) { return pictures_[a].top < pictures_[b].top; });
    for (std::size_t k : inlinePictures_) {
        if (hiddenGraphics_.size() <= k) hiddenGraphics_.resize(k + 1, 0);
        hiddenGraphics_[k] = 1;
    }
}

bool FlowWriter::standsAlone(std::size_t k) const {
    const PageGraphic& g = pictures_[k];
    if (g.isShape || g.isSoftMask || g.nextIsSoftMask || g.isPatternTile || g.rotation != 0 || g.flipY) return false;
    if (g.relationshipId.empty() || g.width <= 0 || g.height <= 0) return false;
    if (k < hiddenGraphics_.size() && hiddenGraphics_[k]) return false;
    const double top = g.top, bottom = g.top + g.height;
    if (top < 0 || g.left < 0 || bottom > g.pageHeight || g.left + g.width > g.pageWidth) return false;
    // A picture where running heads and footers stand (a letterhead's logo)
    // stays on the page, out of the way of their detection.
    if (top < g.pageHeight * kRunningZone || bottom > g.pageHeight * (1 - kRunningZone)) return false;
    for (const TextLine& line : layout_.lines)
        if (line.top < bottom && line.bottom > top) return false;
    for (const RotatedLine& line : layout_.rotatedLines)
        for (std::size_t i : line.glyphs)
            if (records_[i].yMin < bottom && records_[i].yMax > top) return false;
    for (std::size_t j = 0; j < pictures_.size(); ++j) {
        const PageGraphic& o = pictures_[j];
        if (j == k || o.isSoftMask || (j < hiddenGraphics_.size() && hiddenGraphics_[j])) continue;
        const double oTop = o.isShape ? o.shapeBox[1] : o.top;
        const double oHeight = o.isShape ? o.shapeBox[3] : o.height;
        if (oTop < bottom && oTop + oHeight > top) return false;
    }
    return true;
}

// The inline pictures among the column's items, in their places top to bottom.
void FlowWriter::addInlinePictures(std::vector<Item>& items) const {
    for (std::size_t k : inlinePictures_) {
        const int bottom = ToTwips(pictures_[k].top + pictures_[k].height);
        auto at = std::find_if(items.begin(), items.end(),
                               [&](const Item& item) { return firstBaselineTwips(item) > bottom; });
        Item item;
        item.picture = static_cast<int>(k);
        items.insert(at, std::move(item));
    }
}

// The picture's paragraph: its space before brings the picture's top to
// its place; at least the picture's height, the mark's font a point high.
void FlowWriter::emitInlinePicture(const PageGraphic& picture, const Box& box, LineStack& stack) {
    const int top = ToTwips(picture.top), height = std::max(ToTwips(picture.height), 1);
    const int space = std::max(top - stack.bottom(), 0);
    const int before = std::min(space, kMostBeforeTwips);
    emitGaps(space - before);
    xml_.start("w:p");
    xml_.start("w:pPr");
    xml_.empty("w:spacing", {{"w:before", IntegerText(before)},
                             {"w:after", "0"},
                             {"w:line", IntegerText(height)},
                             {"w:lineRule", "atLeast"}});
    xml_.empty("w:ind", {{"w:left", Twips(picture.left - box.left)}});
    xml_.empty("w:jc", {{"w:val", "left"}});
    RunStyle mark;
    mark.halfPoints = kInlinePictureMarkHalfPoints;
    xml_.raw(RunPropertiesXml(mark));
    xml_.end();
    WriteInlinePicture(picture, xml_);
    xml_.end();
    stack.skip(space + height);
    afterTable_ = false;
}

int FlowWriter::firstBaselineTwips(const Item& item) const {
    if (item.picture >= 0) {
        const PageGraphic& g = pictures_[static_cast<std::size_t>(item.picture)];
        return ToTwips(g.top + g.height);
    }
    if (item.table >= 0) return ToTwips(layout_.tables[static_cast<std::size_t>(item.table)].top());
    return ToTwips(layout_.lines[item.block.lines.front()].baseline);
}

void FlowWriter::emitItems(const std::vector<Item>& items, const Box& box, LineStack& stack, const Placement& place) {
    // A running head or footer leaves room for the page's pictures in another paragraph.
    const std::size_t count = items.size();
    auto candidate = [&](const Item& item, FlowDocument::Zone zone) {
        return item.table < 0 && item.picture < 0 ? runningCandidate(item.block, zone) : -1;
    };
    const int headId = place.headZone && count >= 2 ? candidate(items.front(), FlowDocument::Zone::Head) : -1;
    const int footId = place.footZone && count >= (headId >= 0 ? 3u : 2u)
                           ? candidate(items.back(), FlowDocument::Zone::Foot)
                           : -1;
    for (std::size_t b = 0; b < count; ++b) {
        if (items[b].table >= 0) {
            emitTable(layout_.tables[static_cast<std::size_t>(items[b].table)], stack);
            continue;
        }
        if (items[b].picture >= 0) {
            emitInlinePicture(pictures_[static_cast<std::size_t>(items[b].picture)], box, stack);
            continue;
        }
        const TextBlock& block = items[b].block;
        const int runningId = b == 0 && headId >= 0 ? headId : b + 1 == count && footId >= 0 ? footId : -1;
        const TextLine& first = layout_.lines[block.lines.front()];
        const std::size_t n = block.lines.size();
        int next = LineStack::kNoNextLine;
        if (n >= 2)
            next = ToTwips(layout_.lines[block.lines[1]].baseline) + place.shiftTwips;
        else if (b + 1 < count)
            next = firstBaselineTwips(items[b + 1]) + place.shiftTwips;
        int height = n >= 2 ? ToTwips(block.pitch) : ToTwips(kLoneLinePitchSizes * block.fontSize);
        if (block.kind == BlockKind::Fixed) height = ToTwips(first.baseline - first.minTop);
        LineSpacing spacing = stack.place(ToTwips(first.baseline) + place.shiftTwips, height, next);
        // A reader starts every column of a section where its first
        // paragraph's space before ends: that space goes into a paragraph of its own.
        if (b == 0 && place.ownGapFirst) {
            spacing.gapTwips += spacing.beforeTwips;
            spacing.beforeTwips = 0;
        }
        int line = spacing.lineTwips;
        const int top = stack.bottom() - line;
        if (n >= 2 && top + static_cast<std::int64_t>(line) * static_cast<std::int64_t>(n) > place.limitTwips)
            line = std::max(kBreakLineTwips, (place.limitTwips - top) / static_cast<int>(n));
        if (n >= 2) stack.skip(line * static_cast<int>(n - 1));
        // The candidate's paragraph and the gaps above it leave the body together.
        if (runningId >= 0) xml_.raw(RunningStartMarker(runningId));
        emitGaps(spacing.gapTwips);
        const ParagraphLook look = emitBlock(block, box, spacing, line, runningId < 0);
        afterTable_ = false;
        if (runningId < 0) continue;
        xml_.raw(kRunningEndMarker);
        if (document_.wantsRunningSample(runningId))
            document_.keepRunningSample(runningId, runningParagraph(block, look),
                                        runningId == headId ? headNumberText_ : footNumberText_);
        const int bottom = stack.bottom();
        if (runningId == headId) {
            running_.head = headId;
            running_.headTop = top;
            running_.headBottom = bottom;
        } else {
            running_.foot = footId;
            running_.footTop = top;
            running_.footBottom = bottom;
        }
    }
}

// The table stands where the line stack has come to, after empty paragraphs
// that bring it down to its top. The page's pictures go into the first of
// them when no paragraph came before; two tables are parted by a paragraph.
void FlowWriter::emitTable(const TextTable& table, LineStack& stack) {
    // A reader draws a row's top border below the row's edge: the table
    // stands half a border higher, so the rules fall where the PDF has them.
    const int top = ToTwips(table.top()) - TableTopBorderTwips(table) / 2;
    int gap = std::max(top - stack.bottom(), 0);
    const bool floats = page_ != state_.lastPicturePage;
    if (floats || afterTable_) gap = std::max(gap, kBreakLineTwips);
    if (floats) {
        const int first = std::min(gap, kMostBeforeTwips);
        ParagraphLook look;
        look.lineTwips = first;
        look.writeRight = false;
        xml_.start("w:p");
        emitProperties(look);
        emitPageFloats();
        xml_.end();
        stack.skip(first);
        gap -= first;
    }
    emitGaps(gap);
    stack.skip(gap);

    const int tableTop = stack.bottom();
    // Rows of least height: the page looks the same, and a row grows when its text is edited.
    // Rows of least height: the page looks the same, and a row grows when its text is edited.
    const int height = WriteTable(xml_, table, RowTwips(table), tableTop, RowHeightRule::AtLeast, [&](const CellPlace& place) {
        const TableCell& cell = place.cell;
        if (!place.continuation && cell.vertical)
            emitVerticalCell(table, cell);
        else if (place.continuation || cell.lines.empty())
            emitGaps(kBreakLineTwips);
        else
            emitCell(table, cell, place.rowTop + CellBorderTwips(cell.borders[kSideTop]), place.bottom,
                     tableTop - top);
    });
    stack.skip(height + TableBottomBorderTwips(table));
    afterTable_ = true;
}

// A cell's blocks, stacked from its top as a column's are from the page's,
// their measures inside the cell.
void FlowWriter::emitCell(const TextTable& table, const TableCell& cell, int topTwips, int bottomTwips,
                          int shiftTwips) {
    const Box box{layout_.lines[cell.lines.front()].columnOrigin,
                  table.columnX[static_cast<std::size_t>(cell.column + cell.columnSpan)]};
    LineStack stack(topTwips, bottomTwips);
    Placement place;
    place.shiftTwips = shiftTwips;
    place.limitTwips = bottomTwips;
    emitItems(itemsOf(cell.lines, true), box, stack, place);
}

// Text read bottom to top: the reader turns the cell, so its lines stack
// from the cell's left edge and each starts its indent above the cell's bottom.
void FlowWriter::emitVerticalCell(const TextTable& table, const TableCell& cell) {
    int cursor = ToTwips(table.columnX[static_cast<std::size_t>(cell.column)]);
    const double bottom = table.rowY[static_cast<std::size_t>(cell.row + cell.rowSpan)];
    for (const RotatedLine& line : cell.verticalLines) {
        const int height = std::max((ToTwips(line.originX) - cursor) * 5 / 4, kBreakLineTwips);
        cursor += height;
        emitTurnedLine(line, height, bottom - line.originY);
    }
}

std::vector<const PageAnchor*> FlowWriter::anchorsOf(const TextBlock& block) const {
    std::vector<const PageAnchor*> anchors;
    for (std::size_t l : block.lines)
        if (l < anchorsByLine_.size()) anchors.insert(anchors.end(), anchorsByLine_[l].begin(), anchorsByLine_[l].end());
    return anchors;
}

ParagraphLook FlowWriter::lookOf(const TextBlock& block, const Box& box) {
    ParagraphLook look;
    const CharRecord& first = head(block.lines.front());
    look.mark.font = first.fontName;
    look.mark.halfPoints = std::max(ToHalfPoints(block.fontSize), 1);
    look.justification = JustificationOf(block.alignment);
    look.left = block.left - box.left;
    look.first = block.firstIndent();
    // Never so much room that a word the PDF moved down would fit after all.
    double right = block.right + std::clamp(block.overrun / 2, 0.0, kFlowRightSlack);
    if (block.lines.size() == 1 && block.alignment == BlockAlignment::Left) right = std::max(right, box.right);
    if (block.alignment == BlockAlignment::Right) {
        right = block.right;
        look.left -= kFlowRightSlack;
    }
    look.right = box.right - right;
    // The PDF's outline names a heading its look alone may not tell (a
    // heading no larger or bolder than the text).
    BlockKind kind = block.kind;
    if (kind == BlockKind::Paragraph && block.lines.size() <= static_cast<std::size_t>(kHeadingMostLines) &&
        OutlineLevelOf(anchorsOf(block)) >= 0)
        kind = BlockKind::Heading;
    switch (kind) {
    case BlockKind::Fixed:
        look.tabStops = &layout_.lines[block.lines.front()].tabStops;
        look.tabOrigin = box.left;
        look.writeRight = false;
        look.first = 0;
        look.left = first.x - box.left;
        break;
    case BlockKind::Heading: {
        RunStyle style = GlyphRunStyle(first);
        for (std::size_t i : layout_.lines[block.lines.front()].glyphs)
            if (!IsAllSpace(records_[i].text)) {
                style = GlyphRunStyle(records_[i]);
                break;
            }
        look.style = document_.headingStyle(style);
        break;
    }
    case BlockKind::ListItem:
        look.level = document_.listLevel(block.marker.left);
        look.numId = document_.listNumber(block.marker, look.level);
        break;
    case BlockKind::Paragraph: break;
    }
    if (block.kind != BlockKind::ListItem) document_.endList(block.left);
    return look;
}

void FlowWriter::emitProperties(const ParagraphLook& look) {
    xml_.start("w:pPr");
    if (!look.style.empty()) xml_.empty("w:pStyle", {{"w:val", look.style}});
    if (look.numId > 0) {
        xml_.start("w:numPr");
        xml_.empty("w:ilvl", {{"w:val", IntegerText(look.level)}});
        xml_.empty("w:numId", {{"w:val", IntegerText(look.numId)}});
        xml_.end();
    }
    if (look.tabStops && !look.tabStops->empty()) {
        xml_.start("w:tabs");
        for (double stop : *look.tabStops)
            xml_.empty("w:tab", {{"w:val", "left"}, {"w:pos", Twips(stop - look.tabOrigin)}});
        xml_.end();
    }
    xml_.empty("w:spacing", {{"w:before", IntegerText(look.beforeTwips)},
                             {"w:after", "0"},
                             {"w:line", IntegerText(look.lineTwips)},
                             {"w:lineRule", "exact"}});
    xml_.start("w:ind");
    xml_.attr("w:left", Twips(look.left));
    if (look.writeRight) xml_.attr("w:right", Twips(look.right));
    const int first = ToTwips(look.first);
    if (first > 0) xml_.attr("w:firstLine", IntegerText(first));
    if (first < 0) xml_.attr("w:hanging", IntegerText(-first));
    xml_.end();
    xml_.empty("w:jc", {{"w:val", look.justification}});
    if (look.outlineLevel >= 0) xml_.empty("w:outlineLvl", {{"w:val", IntegerText(look.outlineLevel)}});
    const std::string markXml = RunPropertiesXml(look.mark);
    if (!markXml.empty()) xml_.raw(markXml);
    xml_.end();
}

ParagraphLook FlowWriter::emitBlock(const TextBlock& block, const Box& box, const LineSpacing& spacing,
                                    int lineTwips, bool floats) {
    ParagraphLook look = lookOf(block, box);
    look.beforeTwips = spacing.beforeTwips;
    look.lineTwips = lineTwips;
    emitParagraph(block, look, floats);
    return look;
}

// Every line of the block is hidden text.
bool FlowWriter::blockHidden(const TextBlock& block) const {
    for (std::size_t line : block.lines)
        if (!AllHidden(records_, layout_.lines[line].glyphs)) return false;
    return !block.lines.empty();
}

void FlowWriter::emitParagraph(const TextBlock& block, const ParagraphLook& given, bool floats) {
    ParagraphLook look = given;
    const std::vector<const PageAnchor*> anchors = anchorsOf(block);
    look.outlineLevel = OutlineLevelOf(anchors);
    xml_.start("w:p");
    emitProperties(look);
    for (const PageAnchor* a : anchors)
        xml_.empty("w:bookmarkStart", {{"w:id", IntegerText(a->id)}, {"w:name", a->name}});
    emitBlockRuns(block);
    if (blockHidden(block)) {
        WriteVisibleSpace(xml_, MarkOf(records_[layout_.lines[block.lines.front()].glyphs.front()]));
    }
    if (floats) emitPageFloats();
    for (const PageAnchor* a : anchors) xml_.empty("w:bookmarkEnd", {{"w:id", IntegerText(a->id)}});
    xml_.end();
}

std::string FlowWriter::runningParagraph(const TextBlock& block, ParagraphLook look) {
    XmlWriter xml;
    EmissionState state;  // no links or bookmarks: they belong to the body
    FlowWriter writer(state, document_, page_, records_, xml, pictures_, layout_);
    look.beforeTwips = 0;
    look.style.clear();
    look.numId = 0;
    writer.emitParagraph(block, look, false);
    return xml.take();
}

// The block's lines as one stretch of runs: a list item's marker left out
// (the numbering draws it), lines joined by a space, a hyphen that only
// split a word at a line's end made a soft hyphen.
void FlowWriter::emitBlockRuns(const TextBlock& block) {
    RunWriter runs(xml_);
    std::vector<std::size_t> glyphs;
    for (std::size_t k = 0; k < block.lines.size(); ++k) {
        const TextLine& line = layout_.lines[block.lines[k]];
        const std::size_t skip = k == 0 && block.kind == BlockKind::ListItem ? block.marker.glyphCount : 0;
        glyphs.assign(line.glyphs.begin() + static_cast<long>(std::min(skip, line.glyphs.size())), line.glyphs.end());
        if (glyphs.empty()) continue;
        if (skip > 0) records_[glyphs.front()].tabBefore = false;
        const bool more = k + 1 < block.lines.size();
        CharRecord& last = records_[glyphs.back()];
        const bool hyphen = IsHyphen(last.text);
        if (more && hyphen && glyphs.size() >= 2) {
            const CharRecord& before = records_[glyphs[glyphs.size() - 2]];
            const CharRecord& after = records_[layout_.lines[block.lines[k + 1]].glyphs.front()];
            if (IsLowerLetter(LastCodePoint(before.text)) && IsLowerLetter(FirstCodePoint(after.text)))
                last.text = kSoftHyphen;
        }
        lineRuns_.write(records_, glyphs, true, runs);
        // Ideographic text runs on without a blank between its lines.
        const std::string& nextText = records_[layout_.lines[block.lines[std::min(k + 1, block.lines.size() - 1)]].glyphs.front()].text;
        const bool ideographic = IsIdeographic(last.text) || IsIdeographic(nextText);
        if (more && !hyphen && !ideographic && !IsAllSpace(last.text)) {
            RunStyle join = GlyphRunStyle(last);
            join.spacingTwips = 0;
            runs.add(join, " ");
        }
    }
    runs.flush();
}

// Empty paragraphs of exact height, twips in all.
void FlowWriter::emitGaps(int twips) {
    while (twips > 0) {
        const int height = std::min(twips, kMostBeforeTwips);
        ParagraphLook look;
        look.lineTwips = height;
        look.writeRight = false;
        xml_.start("w:p");
        emitProperties(look);
        xml_.end();
        twips -= height;
    }
}

void FlowWriter::emitColumnBreak() {
    ParagraphLook look;
    look.lineTwips = kBreakLineTwips;
    look.writeRight = false;
    xml_.start("w:p");
    emitProperties(look);
    xml_.start("w:r");
    xml_.empty("w:br", {{"w:type", "column"}});
    xml_.end();
    xml_.end();
}

void FlowWriter::emitPageFloats() {
    if (page_ == state_.lastPicturePage) return;
    EmitPageGraphics(pictures_, xml_, hiddenGraphics_);
    emitRotatedLines();
    state_.lastPicturePage = page_;
}

void FlowWriter::emitRotatedLines() {
    WriteRotatedLines(xml_, layout_.rotatedLines, page_, [&](const RotatedLine& line) {
        emitTurnedLine(line, RoundToInt(PlaceRotatedLine(line).lineHeight * 20), 0);
    });
}

// A turned line's paragraph, in a text box or a vertical cell: its runs as
// set along the line, of lineTwips exact height, left points in.
void FlowWriter::emitTurnedLine(const RotatedLine& line, int lineTwips, double left) {
    ParagraphLook look;
    look.lineTwips = lineTwips;
    look.writeRight = false;
    look.left = left;
    look.mark = MarkOf(records_[line.glyphs.front()]);
    xml_.start("w:p");
    emitProperties(look);
    RunWriter runs(xml_);
    lineRuns_.write(records_, line.glyphs, false, runs);
    runs.flush();
    xml_.end();
}

void FlowWriter::emitSectionBreak(std::size_t section) {
    const TextSection& s = layout_.sections[section];
    const CharRecord& f = head(s.columns.front().front());
    auto setup = [&](bool continuous) {
        const bool first = document_.placeReferences(pageIndex_);
        if (first) xml_.raw(kReferencesMarker);
        if (continuous) xml_.empty("w:type", {{"w:val", "continuous"}});
        if (running_.head >= 0 || running_.foot >= 0) {
            running_.pageHeight = ToTwips(f.pageHeight);
            running_.page = pageIndex_;
            running_.starts = continuous ? 0 : 1;
            xml_.raw(PageRunningMarker(running_));
        }
        WritePageSize(xml_, f.pageWidth, f.pageHeight);
        WriteSectionColumns(xml_, s);
        if (first) xml_.raw(kTitlePageMarker);
    };
    WriteSectionBreak(xml_, state_, page_, section + 1 == layout_.sections.size(), layout_.sections.size() >= 2,
                      setup);
}

}  // namespace

void EmitFlowPage(EmissionState& state, FlowDocument& document, int page, std::vector<CharRecord>& records,
                  XmlWriter& xml, std::vector<PageGraphic>& pictures) {
    document.countPage();
    const PageLayout layout = LayoutPage(records, pictures);
    if (layout.sections.empty()) {
        EmitLaidOutPage(state, page, records, layout, xml, pictures);
        return;
    }
    FlowWriter writer(state, document, page, records, xml, pictures, layout);
    writer.emitSections();
}

}  // namespace lexaro
