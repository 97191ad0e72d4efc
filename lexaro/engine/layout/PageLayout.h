#pragma once

#include <cstddef>
#include <vector>

#include "layout/LayoutTunables.h"
#include "layout/RotatedText.h"
#include "layout/TextTable.h"
#include "pictures/PageGraphic.h"
#include "text/CharRecord.h"

namespace lexaro {

// A column rectangle: left edge, top, width, height in points.
struct ColumnRect {
    float x = 0, y = 0, w = 0, h = 0;
};

// A text line, built by the layout. Its first glyph (glyphs.front()) gives the
// line's left edge, baseline, font and page size.
struct TextLine {
    std::vector<std::size_t> glyphs;  // indices into the page's record list, left to right
    double width = 0;                 // points
    double top = 0, bottom = 0;       // glyph boxes' extent, points
    double minTop = 0;                // highest glyph top (baseline minus font size), points
    double baseline = 0;              // the baseline the line's glyphs sit on (its tallest glyph's), points
    std::vector<double> tabStops;     // x of each tab stop, at most kMaxTabStops
    int previous = -1;                // line the gap above is measured from; -1 the page's top
    double columnOrigin = 0;          // left edge of the line's column (0 in the first column)
    bool columnBreakBefore = false;   // first line of a column past the first
    bool sectionStart = false;        // opens a section
    std::vector<ColumnRect> columnRects;  // a section owner's columns, sorted by x, at most kMaxColumns
    // A line inside a table cell: the table (index into PageLayout::tables)
    // and the cell (index into its cells); -1 for the page's other lines.
    // A cell line's columnOrigin is its cell's left edge.
    int table = -1;
    int cell = -1;
};

// A column: indices into the page's line list, top to bottom. A table's
// lines stand in the column together, where the table stands.
using TextColumn = std::vector<std::size_t>;

// A section: its non-empty columns, left to right, and the Word column
// geometry (empty for a single column).
struct TextSection {
    std::vector<TextColumn> columns;
    int columnCount = 1;
    std::vector<double> columnX;      // left edge of each column
    std::vector<double> columnWidth;  // Word width of each column
    std::vector<double> columnSpace;  // Word space after each column
};

// What the layout finds on a page, read by the emitter.
struct PageLayout {
    std::vector<TextLine> lines;  // sorted by top; a table's lines in its place, cell by cell
    std::vector<TextTable> tables;  // by top; each sits in one column of one section
    std::vector<TextSection> sections;
    std::vector<RotatedLine> rotatedLines;  // text at other angles, in drawing order
};

// Groups a page's records into lines, tables, columns and sections and marks
// raised glyphs and tab positions on the records; space records are appended
// to the list. Tables are found from the page's rules and fills (graphics)
// and from aligned text.
PageLayout LayoutPage(std::vector<CharRecord>& records, const std::vector<PageGraphic>& graphics = {});

// The steps of LayoutPage, in their order.
std::vector<TextLine> BuildLines(std::vector<CharRecord>& records);
void SortLines(std::vector<CharRecord>& records, std::vector<TextLine>& lines);
void MeasureLines(std::vector<CharRecord>& records, std::vector<TextLine>& lines);
void MeasureLine(std::vector<CharRecord>& records, TextLine& line);
void DetectColumns(const std::vector<CharRecord>& records, std::vector<TextLine>& lines);
// A row of side-by-side lines that is all its section holds (a running head
// with a page number, a footer) is one line with tab stops, not columns; and
// neighbouring one-column sections become one.
void JoinSingleRowColumns(std::vector<CharRecord>& records, std::vector<TextLine>& lines);
void FillLineGaps(std::vector<CharRecord>& records, std::vector<TextLine>& lines);
std::vector<TextSection> BuildSections(const std::vector<CharRecord>& records, std::vector<TextLine>& lines);
void LinkPreviousLines(const std::vector<CharRecord>& records, std::vector<TextLine>& lines,
                       const std::vector<TextSection>& sections);

}  // namespace lexaro
