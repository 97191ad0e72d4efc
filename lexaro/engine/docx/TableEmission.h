#pragma once

#include <functional>
#include <vector>

#include "docx/XmlWriter.h"
#include "layout/TextTable.h"

namespace lexaro {

// The table's properties and grid: w:tbl is opened, its rows follow. Its left
// edge stands columnOrigin points from the left of its page column.
void StartTable(XmlWriter& xml, const TextTable& table);
// How a row's height holds: exact keeps the PDF's page whatever the cell
// holds; at least lets the row grow when a cell's text is edited.
enum class RowHeightRule { Exact, AtLeast };
// A row of this height (twips); w:tr is left open.
void StartTableRow(XmlWriter& xml, int heightTwips, RowHeightRule rule = RowHeightRule::Exact);
// A cell's properties: width, spans, borders, fill, text direction; w:tc is
// left open for its paragraphs. A continuation of a cell merged down
// (continuation true) is written with the same look and no content of its own.
void StartTableCell(XmlWriter& xml, const TextTable& table, const TableCell& cell, bool continuation);
// For each grid slot, row by row, the index of the cell covering it.
std::vector<int> CellsBySlot(const TextTable& table);
// The rows' exact heights in twips, from the rounded edges so that no
// rounding accumulates down the table.
std::vector<int> RowTwips(const TextTable& table);
// A reader draws a cell's left border inside the cell, from its left edge
// on, and starts the cell's text after it: twips of the widest left border
// of the first column. The table stands half of it further left, so the
// rules lie on the PDF's.
int LeftBorderTwips(const TextTable& table);
// A table that would end below the page's room (roomTwips from where the
// page's lines have come to) moves into the next page in a reader: it rises
// into the gap above it (leaving leastGapTwips of it), and its rows, the
// last first, give up the rest down to a point each.
void FitTableAbove(int roomTwips, int leastGapTwips, int& gapTwips, std::vector<int>& rowTwips);

// A reader starts a cell's text below its top border: twips that border
// takes (a double rule as three widths).
int CellBorderTwips(const CellBorder& border);
// The thickest top border of the first row and bottom border of the last:
// readers draw them inside and below the table's edges.
int TableTopBorderTwips(const TextTable& table);
int TableBottomBorderTwips(const TextTable& table);

// One slot of the walk over a table's rows: the cell, whether the slot
// continues a cell merged down from a row above, and the top of the slot's
// row and the bottom of the cell's last row, in twips from the page's top.
struct CellPlace {
    const TableCell& cell;
    bool continuation;
    int rowTop;
    int bottom;
};
// Writes w:tbl, row by row from tableTop with the rows' heights (twips,
// RowTwips or fitted to the page), each cell (and continuation of a merged
// cell) once with its properties; body writes the paragraphs of the open
// w:tc. Returns the rows' height in twips.
int WriteTable(XmlWriter& xml, const TextTable& table, const std::vector<int>& heights, int tableTop,
               RowHeightRule rule, const std::function<void(const CellPlace&)>& body);

}  // namespace lexaro
