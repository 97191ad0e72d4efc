#pragma once

#include <vector>

#include "docx/XmlWriter.h"
#include "layout/TextTable.h"

namespace lexaro {

// The table's properties and grid: w:tbl is opened, its rows follow. Its left
// edge stands columnOrigin points from the left of its page column.
void StartTable(XmlWriter& xml, const TextTable& table);
// A row of exact height (twips); w:tr is left open.
void StartTableRow(XmlWriter& xml, int heightTwips);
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
// Twips of a border as a reader draws it (a double rule as three widths).
int DrawnBorderTwips(const CellBorder& border);
// A table that would end below the page's room (roomTwips from where the
// page's lines have come to) moves into the next page in a reader: it rises
// into the gap above it (leaving leastGapTwips of it), and its rows, the
// last first, give up the rest down to a point each.
void FitTableAbove(int roomTwips, int leastGapTwips, int& gapTwips, std::vector<int>& rowTwips);

}  // namespace lexaro
