#include "layout/PageLayout.h"

#include <algorithm>
#include <cmath>

#include "base/AsciiText.h"
#include "layout/ColumnDetection.h"
#include "layout/TableDetection.h"

namespace lexaro {

namespace {

// d continues the line whose first record is c and whose last record is prev.
bool JoinsLine(const CharRecord& c, const CharRecord& prev, const CharRecord& d) {
    if (d.angle != 0) return false;
    const bool meets = (prev.top < d.yMin && d.yMin < prev.baseline) || (d.top < prev.yMin && prev.yMin < d.baseline) ||
                       d.baseline == c.baseline || d.baseline == prev.baseline;
    if (!meets) return false;
    // A long jump either way starts a new line.
    return !(prev.width * kLineJumpWidths < std::fabs(d.x - prev.x - prev.width));
}

void MarkRaisedGlyphs(std::vector<CharRecord>& records, TextLine& line) {
    double tallest = 0;
    const CharRecord* dominant = nullptr;
    for (std::size_t i : line.glyphs) {
        const double height = records[i].yMax - records[i].top;
        if (height > tallest) {
            tallest = height;
            dominant = &records[i];
        }
    }
    if (!dominant) return;
    const double base = dominant->baseline;
    line.baseline = base;
    for (std::size_t i : line.glyphs) {
        CharRecord& r = records[i];
        if (r.yMax - r.top < tallest && r.baseline != base) {
            r.raised = true;
            r.raise = base - r.baseline;
        }
    }
}

void ShareSpaceWidth(std::vector<CharRecord>& records, const TextLine& line) {
    for (std::size_t i : line.glyphs) {
        if (records[i].text != " ") continue;
        const double width = records[i].width;
        for (std::size_t k : line.glyphs) records[k].spaceWidth = width;
        return;
    }
}

CharRecord SpaceRecordAfter(const CharRecord& p, double gap) {
    CharRecord space = p;
    space.text = " ";
    space.x = p.x + p.width;
    space.width = gap;
    space.charSpacing = gap - p.spaceWidth;
    return space;
}

}  // namespace

std::vector<TextLine> BuildLines(std::vector<CharRecord>& records) {
    std::vector<TextLine> lines;
    const std::size_t n = records.size();
    std::size_t i = 0;
    while (i < n) {
        if (records[i].angle != 0) {
            ++i;
            continue;
        }
        // The line's extent first, so its glyph list is allocated once.
        std::size_t prev = i;
        std::size_t j = i + 1;
        for (; j < n && JoinsLine(records[i], records[prev], records[j]); ++j) prev = j;
        double widthSum = records[i].width;
        bool hasText = !IsAllSpace(records[i].text);
        for (std::size_t k = i + 1; k < j; ++k) {
            widthSum += records[k].width;
            hasText = hasText || !IsAllSpace(records[k].text);
        }
        if (hasText) {
            TextLine line;
            line.glyphs.resize(j - i);
            for (std::size_t k = i; k < j; ++k) line.glyphs[k - i] = k;
            line.width = widthSum;
            lines.push_back(std::move(line));
        }
        i = j;
    }
    return lines;
}

namespace {

// True when no element is less than the one before; key NaN anywhere: false.
// A stable sort leaves such a sequence as it is, so the sort can be skipped.
template <typename It, typename Key>
bool InKeyOrder(It begin, It end, Key key) {
    if (begin == end) return true;
    double last = key(*begin);
    for (It it = begin + 1; it != end; ++it) {
        const double k = key(*it);
        if (!(last <= k)) return false;
        last = k;
    }
    return last == last;
}

}  // namespace

void SortLines(std::vector<CharRecord>& records, std::vector<TextLine>& lines) {
    const auto x = [&](std::size_t g) { return records[g].x; };
    for (TextLine& line : lines)
        if (!InKeyOrder(line.glyphs.begin(), line.glyphs.end(), x))
            std::stable_sort(line.glyphs.begin(), line.glyphs.end(),
                             [&](std::size_t a, std::size_t b) { return records[a].x < records[b].x; });
    const auto top = [&](const TextLine& l) { return records[l.glyphs.front()].top; };
    if (!InKeyOrder(lines.begin(), lines.end(), top))
        std::stable_sort(lines.begin(), lines.end(), [&](const TextLine& a, const TextLine& b) {
            return records[a.glyphs.front()].top < records[b.glyphs.front()].top;
        });
}

void MeasureLine(std::vector<CharRecord>& records, TextLine& line) {
    const CharRecord& first = records[line.glyphs.front()];
    double top = kFarTop, bottom = 0, minTop = kFarTop;
    for (std::size_t i : line.glyphs) {
        top = std::min(top, records[i].yMin);
        bottom = std::max(bottom, records[i].yMax);
        minTop = std::min(minTop, records[i].top);
    }
    line.top = top;
    line.bottom = bottom;
    line.minTop = minTop;
    line.baseline = first.baseline;
    if (line.glyphs.size() > 1) {
        const CharRecord& last = records[line.glyphs.back()];
        line.width = last.x - first.x + last.width;
    }
    MarkRaisedGlyphs(records, line);
    ShareSpaceWidth(records, line);
}

void MeasureLines(std::vector<CharRecord>& records, std::vector<TextLine>& lines) {
    for (TextLine& line : lines) MeasureLine(records, line);
}

namespace {

bool HasColumns(const TextLine& owner) { return owner.columnRects.size() >= 2; }

// End of the section that starts at line k.
std::size_t SectionEnd(const std::vector<TextLine>& lines, std::size_t k) {
    std::size_t end = k + 1;
    while (end < lines.size() && !lines[end].sectionStart) ++end;
    return end;
}

// Every line of [k, end) overlaps every other vertically: one row.
bool IsOneRow(const std::vector<TextLine>& lines, std::size_t k, std::size_t end) {
    double lowestTop = -kFarTop, highestBottom = kFarTop;
    for (std::size_t l = k; l < end; ++l) {
        lowestTop = std::max(lowestTop, lines[l].top);
        highestBottom = std::min(highestBottom, lines[l].bottom);
    }
    return lowestTop < highestBottom;
}

// A table's stand-in stands among [k, end): a table is never joined into a line.
bool HoldsTable(const std::vector<TextLine>& lines, std::size_t k, std::size_t end) {
    for (std::size_t l = k; l < end; ++l)
        if (lines[l].table >= 0) return true;
    return false;
}

TextLine JoinRow(std::vector<CharRecord>& records, const std::vector<TextLine>& lines, std::size_t k,
                 std::size_t end) {
    TextLine row;
    for (std::size_t l = k; l < end; ++l) row.glyphs.insert(row.glyphs.end(), lines[l].glyphs.begin(), lines[l].glyphs.end());
    std::stable_sort(row.glyphs.begin(), row.glyphs.end(),
                     [&](std::size_t a, std::size_t b) { return records[a].x < records[b].x; });
    for (std::size_t i : row.glyphs) {
        records[i].raised = false;
        records[i].raise = 0;
    }
    MeasureLine(records, row);
    row.sectionStart = lines[k].sectionStart;
    return row;
}

}  // namespace

void JoinSingleRowColumns(std::vector<CharRecord>& records, std::vector<TextLine>& lines) {
    std::vector<TextLine> joined;
    joined.reserve(lines.size());
    for (std::size_t k = 0; k < lines.size();) {
        const std::size_t end = SectionEnd(lines, k);
        if (HasColumns(lines[k]) && end - k >= 2 && IsOneRow(lines, k, end) && !HoldsTable(lines, k, end)) {
            joined.push_back(JoinRow(records, lines, k, end));
        } else {
            for (std::size_t l = k; l < end; ++l) joined.push_back(std::move(lines[l]));
        }
        k = end;
    }
    // Neighbouring one-column sections are one section.
    bool previousSingle = false;
    for (std::size_t k = 0; k < joined.size();) {
        const std::size_t end = SectionEnd(joined, k);
        const bool single = !HasColumns(joined[k]);
        if (k > 0 && single && previousSingle) joined[k].sectionStart = false;
        previousSingle = single;
        k = end;
    }
    lines.swap(joined);
}

void DetectColumns(const std::vector<CharRecord>& records, std::vector<TextLine>& lines) {
    ColumnDetector(records, lines).detect();
}

void FillLineGaps(std::vector<CharRecord>& records, std::vector<TextLine>& lines) {
    // One buffer serves every line: swapped with the line's list, it takes
    // the old list's room for the next line.
    std::vector<std::size_t> filled;
    for (TextLine& line : lines) {
        filled.clear();
        filled.reserve(line.glyphs.size());
        std::vector<double> tabStops;
        for (std::size_t k = 0; k < line.glyphs.size(); ++k) {
            filled.push_back(line.glyphs[k]);
            if (k + 1 == line.glyphs.size()) break;
            const std::size_t p = line.glyphs[k], n = line.glyphs[k + 1];
            const double gap = records[n].x - records[p].x - records[p].width;
            const double spaceWidth = records[p].spaceWidth;
            if (gap < 0) continue;
            // Letter-spaced text keeps its words: the spacing after a glyph is no gap.
            const double ownGap = gap - std::max(records[p].charSpacing, 0.0);
            if (ownGap > kSpaceGapWidths * spaceWidth && gap < kTabGapSpaces * spaceWidth) {
                CharRecord space = SpaceRecordAfter(records[p], gap);
                records.push_back(std::move(space));
                filled.push_back(records.size() - 1);
            } else if (gap >= kTabGapSpaces * spaceWidth && tabStops.size() < static_cast<std::size_t>(kMaxTabStops)) {
                // Past the last tab stop a line keeps, gaps stay as they are.
                if (IsAllSpace(records[p].text)) records[p].text.clear();
                tabStops.push_back(records[n].x);
                records[n].tabBefore = true;
            }
        }
        line.glyphs.swap(filled);
        if (!tabStops.empty()) line.tabStops = std::move(tabStops);
    }
}

std::vector<TextSection> BuildSections(const std::vector<CharRecord>& records, std::vector<TextLine>& lines) {
    std::vector<TextSection> sections;
    const std::size_t n = lines.size();
    std::size_t k = 0;
    while (k < n) {
        const std::vector<ColumnRect> rects = lines[k].columnRects;
        const std::size_t count = rects.empty() ? 1 : rects.size();
        std::size_t end = k + 1;
        while (end < n && !lines[end].sectionStart) ++end;

        std::vector<TextColumn> columns(count);
        for (std::size_t l = k; l < end; ++l) {
            const CharRecord& r = records[lines[l].glyphs.front()];
            const double width = lines[l].width;
            std::size_t column = 0;
            for (std::size_t j = 0; j < rects.size(); ++j)
                if (!(r.x + width < rects[j].x) && !(rects[j].x + rects[j].w < r.x)) {
                    column = j;
                    break;
                }
            columns[column].push_back(l);
        }

        TextSection section;
        section.columnCount = static_cast<int>(count);
        for (std::size_t j = 0; j < count; ++j) {
            if (columns[j].empty()) continue;
            lines[columns[j].front()].columnBreakBefore = j > 0;
            if (j > 0)
                for (std::size_t l : columns[j]) lines[l].columnOrigin = rects[j].x;
            section.columns.push_back(std::move(columns[j]));
        }

        const CharRecord& firstGlyph = records[lines[section.columns.front().front()].glyphs.front()];
        if (!rects.empty()) {
            // Word columns start at the rectangles' left edges and the last one
            // reaches the page's right edge; each column's width plus its space
            // is the distance to the next column.
            section.columnX.assign(count, 0);
            section.columnWidth.assign(count, 0);
            section.columnSpace.assign(count > 1 ? count - 1 : 0, 0);
            for (std::size_t j = 0; j + 1 < count; ++j) {
                const double space = (rects[j + 1].x - rects[j].x - rects[j].w) / 2;
                section.columnSpace[j] = space > 0 ? space : 0;
            }
            for (std::size_t j = 0; j < count; ++j) section.columnX[j] = rects[j].x;
            for (std::size_t j = 0; j + 1 < count; ++j) {
                const double start = j == 0 ? 0 : rects[j].x;
                section.columnWidth[j] = rects[j + 1].x - start - section.columnSpace[j];
            }
            if (count > 1) section.columnWidth[count - 1] = firstGlyph.pageWidth - rects[count - 1].x;
            else section.columnWidth[0] = rects[0].x + rects[0].w;
        }
        sections.push_back(std::move(section));
        k = end;
    }
    return sections;
}

void LinkPreviousLines(const std::vector<CharRecord>& records, std::vector<TextLine>& lines,
                       const std::vector<TextSection>& sections) {
    for (std::size_t s = 0; s < sections.size(); ++s) {
        for (const TextColumn& column : sections[s].columns) {
            for (std::size_t t = 0; t < column.size(); ++t) {
                TextLine& line = lines[column[t]];
                const CharRecord& r = records[line.glyphs.front()];
                if (t > 0) {
                    line.previous = static_cast<int>(column[t - 1]);
                } else if (s > 0) {
                    double nearest = kFarBaselineDistance;
                    int index = -1;
                    for (const TextColumn& before : sections[s - 1].columns)
                        for (std::size_t l : before) {
                            const CharRecord& candidate = records[lines[l].glyphs.front()];
                            const double distance = std::fabs(candidate.baseline - r.baseline);
                            if (distance < nearest) {
                                nearest = distance;
                                index = static_cast<int>(l);
                            }
                        }
                    line.previous = index;
                } else {
                    line.previous = -1;
                }
            }
        }
    }
}

namespace {

// A table as one line while columns are found: its glyphs, left to right,
// spanning the table's box.
TextLine TableStandIn(const std::vector<CharRecord>& records, const std::vector<TextLine>& lines,
                      const TextTable& table, int index) {
    TextLine standIn;
    for (const TableCell& cell : table.cells)
        for (std::size_t l : cell.lines) standIn.glyphs.insert(standIn.glyphs.end(), lines[l].glyphs.begin(), lines[l].glyphs.end());
    std::stable_sort(standIn.glyphs.begin(), standIn.glyphs.end(),
                     [&](std::size_t a, std::size_t b) { return records[a].x < records[b].x; });
    standIn.top = table.top();
    standIn.bottom = table.top() + table.height();
    standIn.minTop = standIn.top;
    standIn.baseline = standIn.bottom;
    standIn.width = table.left() + table.width() - records[standIn.glyphs.front()].x;
    standIn.table = index;
    return standIn;
}

// The page's lines with each table's lines replaced by its stand-in, by top.
std::vector<TextLine> FlowLines(const std::vector<CharRecord>& records, std::vector<TextLine>& lines,
                                const std::vector<TextTable>& tables) {
    std::vector<TextLine> flow;
    for (TextLine& line : lines)
        if (line.table < 0) flow.push_back(std::move(line));
    for (std::size_t t = 0; t < tables.size(); ++t) {
        TextLine standIn = TableStandIn(records, lines, tables[t], static_cast<int>(t));
        auto at = std::upper_bound(flow.begin(), flow.end(), standIn.top,
                                   [&](double top, const TextLine& l) { return top < records[l.glyphs.front()].top; });
        flow.insert(at, std::move(standIn));
    }
    return flow;
}

// Puts each table's lines where its stand-in stands, in the line list and in
// its column, and renumbers the cells' lines. A table whose stand-in was
// joined into a row of other lines is dropped: its text stays in that row.
void ExpandTables(std::vector<TextLine>& flow, std::vector<TextLine>& cellLines, std::vector<TextSection>& sections,
                  std::vector<TextTable>& tables) {
    std::vector<TextLine> lines;
    std::vector<std::vector<std::size_t>> newIndex(flow.size());
    std::vector<int> kept(tables.size(), -1);
    std::vector<TextTable> keptTables;
    for (std::size_t f = 0; f < flow.size(); ++f) {
        TextLine& line = flow[f];
        if (line.table < 0 || line.cell >= 0) {
            newIndex[f].push_back(lines.size());
            lines.push_back(std::move(line));
            continue;
        }
        const std::size_t t = static_cast<std::size_t>(line.table);
        kept[t] = static_cast<int>(keptTables.size());
        keptTables.push_back(std::move(tables[t]));
        TextTable& table = keptTables.back();
        table.columnOrigin = line.columnOrigin;
        for (std::size_t c = 0; c < table.cells.size(); ++c)
            for (std::size_t& l : table.cells[c].lines) {
                TextLine cellLine = std::move(cellLines[l]);
                cellLine.table = kept[t];
                cellLine.sectionStart = newIndex[f].empty() && line.sectionStart;
                if (newIndex[f].empty()) cellLine.columnRects = line.columnRects;
                l = lines.size();
                newIndex[f].push_back(lines.size());
                lines.push_back(std::move(cellLine));
            }
    }
    for (TextSection& section : sections)
        for (TextColumn& column : section.columns) {
            TextColumn expanded;
            for (std::size_t f : column) expanded.insert(expanded.end(), newIndex[f].begin(), newIndex[f].end());
            column.swap(expanded);
        }
    flow.swap(lines);
    tables.swap(keptTables);
}

}  // namespace

PageLayout LayoutPage(std::vector<CharRecord>& records, const std::vector<PageGraphic>& graphics) {
    PageLayout layout;
    layout.lines = BuildLines(records);
    SortLines(records, layout.lines);
    MeasureLines(records, layout.lines);
    layout.tables = DetectTables(records, layout.lines, graphics);
    std::vector<TextLine> cellLines;
    if (!layout.tables.empty()) {
        cellLines.swap(layout.lines);
        layout.lines = FlowLines(records, cellLines, layout.tables);
    }
    DetectColumns(records, layout.lines);
    JoinSingleRowColumns(records, layout.lines);
    layout.sections = BuildSections(records, layout.lines);
    if (!layout.tables.empty()) ExpandTables(layout.lines, cellLines, layout.sections, layout.tables);
    FillLineGaps(records, layout.lines);
    LinkPreviousLines(records, layout.lines, layout.sections);
    layout.rotatedLines = BuildRotatedLines(records);
    TakeVerticalLines(records, layout.rotatedLines, layout.tables);
    return layout;
}

}  // namespace lexaro
