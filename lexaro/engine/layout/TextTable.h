#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "layout/RotatedText.h"

namespace lexaro {

// How a cell side's rule is drawn.
enum class BorderStyle { kNone = 0, kSingle, kDashed, kDouble };

// One side of a cell: the rule the PDF draws along it.
struct CellBorder {
    BorderStyle style = BorderStyle::kNone;
    double width = 0;                    // points; of each line for a double rule
    std::array<unsigned char, 3> rgb{};  // the rule's colour

    bool drawn() const { return style != BorderStyle::kNone; }
};

// The sides of a cell, in the order borders are indexed.
enum CellSide { kSideTop = 0, kSideLeft = 1, kSideBottom = 2, kSideRight = 3 };

// One cell: the grid slots it covers, the lines inside, its rules and fill.
struct TableCell {
    int row = 0, column = 0;         // its top-left grid slot
    int rowSpan = 1, columnSpan = 1;  // slots it covers down and across
    std::vector<std::size_t> lines;  // indices into the page's line list, top to bottom
    std::array<CellBorder, 4> borders{};  // by CellSide
    bool filled = false;
    std::array<unsigned char, 3> fillRgb{};
    bool vertical = false;  // its text runs bottom to top: the lines are verticalLines
    std::vector<RotatedLine> verticalLines;  // left to right
};

// A table of a page: a grid of column and row edges and the cells that
// cover it, each slot by exactly one cell. Points of device space.
struct TextTable {
    std::vector<double> columnX;  // column edges, left to right: columns + 1 of them
    std::vector<double> rowY;     // row edges, top to bottom: rows + 1 of them
    std::vector<TableCell> cells;  // by their top-left slot, row by row
    bool ruled = false;            // found from rules or fills, not from text alone
    double columnOrigin = 0;       // left edge of the page column it stands in (0 in the first)
    // The page's graphics (indices into its graphic list) that became the
    // cells' borders and fills: drawn no more as shapes.
    std::vector<std::size_t> graphics;

    int rows() const { return rowY.empty() ? 0 : static_cast<int>(rowY.size()) - 1; }
    int columns() const { return columnX.empty() ? 0 : static_cast<int>(columnX.size()) - 1; }
    double left() const { return columnX.empty() ? 0 : columnX.front(); }
    double top() const { return rowY.empty() ? 0 : rowY.front(); }
    double width() const { return columnX.empty() ? 0 : columnX.back() - columnX.front(); }
    double height() const { return rowY.empty() ? 0 : rowY.back() - rowY.front(); }
};

}  // namespace lexaro
