#include "layout/PageLayout.h"

#include <algorithm>
#include <cmath>

#include "base/AsciiText.h"
#include "layout/ColumnDetection.h"

namespace lexaro {

namespace {

// d continues the line whose first record is c and whose last record is prev.
bool JoinsLine(const CharRecord& c, const CharRecord& prev, const CharRecord& d) {
    if (d.angle != 0) return false;
    const bool meets = (prev.top < d.yMin && d.yMin < prev.baseline) || (d.top < prev.yMin && prev.yMin < d.baseline) ||
                       d.baseline == c.baseline || d.baseline == prev.baseline;
    if (!meets) return false;
    // A jump of more than ten glyph widths either way starts a new line.
    return !(prev.width * 10 < std::fabs(d.x - prev.x - prev.width));
}

void MarkRaisedGlyphs(std::vector<CharRecord>& records, const TextLine& line) {
    double tallest = 0;
    const CharRecord* dominant = nullptr;
    for (std::size_t i : line) {
        const double height = records[i].yMax - records[i].top;
        if (height > tallest) {
            tallest = height;
            dominant = &records[i];
        }
    }
    if (!dominant) return;
    const double base = dominant->baseline;
    for (std::size_t i : line) {
        CharRecord& r = records[i];
        if (r.yMax - r.top < tallest && r.baseline != base) {
            r.raised = true;
            r.raise = base - r.baseline;
        }
    }
}

void ShareSpaceWidth(std::vector<CharRecord>& records, const TextLine& line) {
    for (std::size_t i : line) {
        if (records[i].text != " ") continue;
        const double width = records[i].width;
        for (std::size_t k : line) records[k].spaceWidth = width;
        return;
    }
}

CharRecord SpaceRecordAfter(const CharRecord& p, double gap) {
    CharRecord space = p;
    space.text = " ";
    space.x = p.x + p.width;
    space.width = gap;
    space.charSpacing = (gap - p.spaceWidth) / 10;
    space.tabStops.clear();
    space.columnRects.clear();
    space.columnX.clear();
    space.columnWidth.clear();
    space.columnSpace.clear();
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
        TextLine line{i};
        double widthSum = records[i].width;
        bool hasText = !IsAllSpace(records[i].text);
        std::size_t prev = i;
        std::size_t j = i + 1;
        for (; j < n && JoinsLine(records[i], records[prev], records[j]); ++j) {
            line.push_back(j);
            widthSum += records[j].width;
            hasText = hasText || !IsAllSpace(records[j].text);
            prev = j;
        }
        if (hasText) {
            records[i].lineWidth = widthSum;
            lines.push_back(std::move(line));
        }
        i = j;
    }
    return lines;
}

void SortLines(std::vector<CharRecord>& records, std::vector<TextLine>& lines) {
    for (TextLine& line : lines) {
        // The width sum sits on the record that opened the line.
        const std::size_t opener = line.front();
        const double widthSum = records[opener].lineWidth;
        records[opener].lineWidth = 0;
        std::stable_sort(line.begin(), line.end(),
                         [&](std::size_t a, std::size_t b) { return records[a].x < records[b].x; });
        records[line.front()].lineWidth = widthSum;
    }
    std::stable_sort(lines.begin(), lines.end(),
                     [&](const TextLine& a, const TextLine& b) { return records[a.front()].top < records[b.front()].top; });
}

void MeasureLines(std::vector<CharRecord>& records, const std::vector<TextLine>& lines) {
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const TextLine& line = lines[n];
        CharRecord& first = records[line.front()];
        double top = 999999, bottom = 0, minTop = 999999;
        for (std::size_t i : line) {
            top = std::min(top, records[i].yMin);
            bottom = std::max(bottom, records[i].yMax);
            minTop = std::min(minTop, records[i].top);
        }
        first.lineIndex = static_cast<int>(n);
        first.lineTop = top;
        first.lineBottom = bottom;
        first.lineMinTop = minTop;
        if (line.size() > 1) {
            const CharRecord& last = records[line.back()];
            first.lineWidth = last.x - first.x + last.width;
        }
        MarkRaisedGlyphs(records, line);
        ShareSpaceWidth(records, line);
    }
}

void DetectColumns(std::vector<CharRecord>& records, const std::vector<TextLine>& lines) {
    std::vector<std::size_t> heads;
    heads.reserve(lines.size());
    for (const TextLine& line : lines) heads.push_back(line.front());
    ColumnDetector(records, heads).detect();
}

void FillLineGaps(std::vector<CharRecord>& records, std::vector<TextLine>& lines) {
    for (TextLine& line : lines) {
        TextLine filled;
        filled.reserve(line.size());
        std::vector<double> tabStops;
        for (std::size_t k = 0; k < line.size(); ++k) {
            filled.push_back(line[k]);
            if (k + 1 == line.size()) break;
            const std::size_t p = line[k], n = line[k + 1];
            const double gap = records[n].x - records[p].x - records[p].width;
            const double spaceWidth = records[p].spaceWidth;
            if (gap < 0) continue;
            if (gap > 1 && gap < 5 * spaceWidth) {
                CharRecord space = SpaceRecordAfter(records[p], gap);
                records.push_back(std::move(space));
                filled.push_back(records.size() - 1);
            } else if (gap >= 5 * spaceWidth && tabStops.size() < static_cast<std::size_t>(kMaxTabStops)) {
                // Past the last tab stop a line keeps, gaps stay as they are.
                if (IsAllSpace(records[p].text)) records[p].text.clear();
                tabStops.push_back(records[n].x);
                records[n].tabBefore = true;
            }
        }
        line.swap(filled);
        if (!tabStops.empty()) records[line.front()].tabStops = std::move(tabStops);
    }
}

std::vector<TextSection> BuildSections(std::vector<CharRecord>& records, const std::vector<TextLine>& lines) {
    std::vector<TextSection> sections;
    const std::size_t n = lines.size();
    std::size_t k = 0;
    while (k < n) {
        const CharRecord& owner = records[lines[k].front()];
        const std::vector<ColumnRect> rects = owner.columnRects;
        const std::size_t count = rects.empty() ? 1 : rects.size();
        std::size_t end = k + 1;
        while (end < n && !records[lines[end].front()].sectionStart) ++end;

        std::vector<TextColumn> columns(count);
        for (std::size_t l = k; l < end; ++l) {
            const CharRecord& r = records[lines[l].front()];
            std::size_t column = 0;
            for (std::size_t j = 0; j < rects.size(); ++j)
                if (!(r.x + r.lineWidth < rects[j].x) && !(rects[j].x + rects[j].w < r.x)) {
                    column = j;
                    break;
                }
            columns[column].push_back(l);
        }

        TextSection section;
        for (std::size_t j = 0; j < count; ++j) {
            if (columns[j].empty()) continue;
            CharRecord& head = records[lines[columns[j].front()].front()];
            head.columnCount = static_cast<int>(count);
            head.columnBreakBefore = j > 0;
            if (j > 0)
                for (std::size_t l : columns[j]) records[lines[l].front()].columnOrigin = rects[j].x;
            section.push_back(std::move(columns[j]));
        }

        CharRecord& first = records[lines[section.front().front()].front()];
        if (!rects.empty()) {
            // Word columns start at the rectangles' left edges and the last one
            // reaches the page's right edge; each column's width plus its space
            // is the distance to the next column.
            first.columnX.assign(count, 0);
            first.columnWidth.assign(count, 0);
            first.columnSpace.assign(count > 1 ? count - 1 : 0, 0);
            for (std::size_t j = 0; j + 1 < count; ++j) {
                const double space = (rects[j + 1].x - rects[j].x - rects[j].w) / 2;
                first.columnSpace[j] = space > 0 ? space : 0;
            }
            for (std::size_t j = 0; j < count; ++j) first.columnX[j] = rects[j].x;
            for (std::size_t j = 0; j + 1 < count; ++j) {
                const double start = j == 0 ? 0 : rects[j].x;
                first.columnWidth[j] = rects[j + 1].x - start - first.columnSpace[j];
            }
            if (count > 1) first.columnWidth[count - 1] = first.pageWidth - rects[count - 1].x;
            else first.columnWidth[0] = rects[0].x + rects[0].w;
        }
        sections.push_back(std::move(section));
        k = end;
    }
    return sections;
}

void LinkPreviousLines(std::vector<CharRecord>& records, const std::vector<TextLine>& lines,
                       const std::vector<TextSection>& sections) {
    for (std::size_t s = 0; s < sections.size(); ++s) {
        for (const TextColumn& column : sections[s]) {
            for (std::size_t t = 0; t < column.size(); ++t) {
                CharRecord& r = records[lines[column[t]].front()];
                if (t > 0) {
                    r.prevLineIndex = records[lines[column[t - 1]].front()].lineIndex;
                } else if (s > 0) {
                    double nearest = 99999;
                    int index = -1;
                    for (const TextColumn& before : sections[s - 1])
                        for (std::size_t l : before) {
                            const CharRecord& candidate = records[lines[l].front()];
                            const double distance = std::fabs(candidate.baseline - r.baseline);
                            if (distance < nearest) {
                                nearest = distance;
                                index = candidate.lineIndex;
                            }
                        }
                    r.prevLineIndex = index;
                } else {
                    r.prevLineIndex = -1;
                }
            }
        }
    }
}

PageLayout LayoutPage(std::vector<CharRecord>& records) {
    PageLayout layout;
    layout.lines = BuildLines(records);
    SortLines(records, layout.lines);
    MeasureLines(records, layout.lines);
    DetectColumns(records, layout.lines);
    FillLineGaps(records, layout.lines);
    layout.sections = BuildSections(records, layout.lines);
    LinkPreviousLines(records, layout.lines, layout.sections);
    return layout;
}

}  // namespace lexaro
