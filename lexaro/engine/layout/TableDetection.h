#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "layout/PageLayout.h"
#include "layout/TextTable.h"
#include "pictures/PageGraphic.h"
#include "text/CharRecord.h"

namespace lexaro {

// A horizontal or vertical rule the page draws: a stroked line, a side of a
// stroked rectangle or a thin filled rectangle; rules that continue each
// other are joined into one.
struct TableRule {
    bool horizontal = true;
    double position = 0;      // its middle: y of a horizontal rule, x of a vertical one
    double from = 0, to = 0;  // its extent along its direction, from < to
    CellBorder border;
    std::vector<std::size_t> graphics;  // the shapes it comes from
};

// A filled rectangle that may shade cells.
struct TableFill {
    double left = 0, top = 0, right = 0, bottom = 0;
    std::array<unsigned char, 3> rgb{};
    std::size_t graphic = 0;
};

// What a page draws that tables are made of. A shape gives rules and fills
// only when all of it is rules and rectangles (usable[i]); others stay shapes.
struct TableDrawing {
    std::vector<TableRule> rules;
    std::vector<TableFill> fills;
    std::vector<char> usable;  // by graphic
};

TableDrawing CollectTableDrawing(const std::vector<PageGraphic>& graphics);
// Joins collinear rules whose ends meet or overlap (rules drawn piece by
// piece), then parallel pairs of equal extent close together (double rules).
void JoinRules(std::vector<TableRule>& rules);

// Finds the page's tables among its sorted, measured lines and its graphics.
// Lines inside a table are split at its cell edges; every line of a cell is
// marked with its table and cell, and the cells list them. Tables come by top.
std::vector<TextTable> DetectTables(std::vector<CharRecord>& records, std::vector<TextLine>& lines,
                                    const std::vector<PageGraphic>& graphics);

// Lines read bottom to top that stand in a table's cell become that cell's
// text (the cell turns vertical) and leave the page's rotated lines.
void TakeVerticalLines(const std::vector<CharRecord>& records, std::vector<RotatedLine>& rotated,
                       std::vector<TextTable>& tables);

}  // namespace lexaro
