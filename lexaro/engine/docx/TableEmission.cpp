#include "docx/TableEmission.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "docx/Measures.h"

namespace lexaro {

namespace {

// eighths of a point: the thinnest and thickest line a border may have.
constexpr int kThinnestBorder = 2;
constexpr int kThickestBorder = 96;

std::string HexColour(const std::array<unsigned char, 3>& rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X%02X%02X", rgb[0], rgb[1], rgb[2]);
    return text;
}

const char* BorderValue(BorderStyle style) {
    switch (style) {
    case BorderStyle::kSingle: return "single";
    case BorderStyle::kDashed: return "dashed";
    case BorderStyle::kDouble: return "double";
    case BorderStyle::kNone: break;
    }
    return "nil";
}

void WriteBorder(XmlWriter& xml, const char* name, const CellBorder& border) {
    if (!border.drawn()) {
        xml.empty(name, {{"w:val", "nil"}});
        return;
    }
    const int eighths = std::clamp(ToEighthsOfPoint(border.width), kThinnestBorder, kThickestBorder);
    xml.empty(name, {{"w:val", BorderValue(border.style)},
                     {"w:sz", IntegerText(eighths)},
                     {"w:space", "0"},
                     {"w:color", HexColour(border.rgb)}});
}

int ColumnTwips(const TextTable& table, int first, int span) {
    const std::size_t a = static_cast<std::size_t>(first), b = static_cast<std::size_t>(first + span);
    return std::max(ToTwips(table.columnX[b]) - ToTwips(table.columnX[a]), 0);
}

}  // namespace

std::vector<int> CellsBySlot(const TextTable& table) {
    const int columns = table.columns();
    std::vector<int> slots(static_cast<std::size_t>(table.rows() * columns), -1);
    for (std::size_t k = 0; k < table.cells.size(); ++k) {
        const TableCell& cell = table.cells[k];
        for (int r = cell.row; r < cell.row + cell.rowSpan && r < table.rows(); ++r)
            for (int c = cell.column; c < cell.column + cell.columnSpan && c < columns; ++c)
                slots[static_cast<std::size_t>(r * columns + c)] = static_cast<int>(k);
    }
    return slots;
}

std::vector<int> RowTwips(const TextTable& table) {
    std::vector<int> heights;
    for (int r = 0; r < table.rows(); ++r)
        heights.push_back(std::max(ToTwips(table.rowY[static_cast<std::size_t>(r) + 1]) -
                                       ToTwips(table.rowY[static_cast<std::size_t>(r)]),
                                   1));
    return heights;
}

int LeftBorderTwips(const TextTable& table) {
    int widest = 0;
    for (const TableCell& cell : table.cells)
        if (cell.column == 0) widest = std::max(widest, CellBorderTwips(cell.borders[kSideLeft]));
    return widest;
}

void FitTableAbove(int roomTwips, int leastGapTwips, int& gapTwips, std::vector<int>& rowTwips) {
    constexpr int kLeastRowTwips = 20;
    std::int64_t excess = std::int64_t{gapTwips} - roomTwips;
    for (int h : rowTwips) excess += h;
    if (excess <= 0) return;
    const int fromGap = static_cast<int>(std::min<std::int64_t>(excess, std::max(gapTwips - leastGapTwips, 0)));
    gapTwips -= fromGap;
    excess -= fromGap;
    for (std::size_t r = rowTwips.size(); r-- > 0 && excess > 0;) {
        const int give = static_cast<int>(std::min<std::int64_t>(excess, std::max(rowTwips[r] - kLeastRowTwips, 0)));
        rowTwips[r] -= give;
        excess -= give;
    }
}

// Children in the schema's order: tblW, tblInd, tblLayout, tblCellMar; the
// cells' margins are zero so the text stands where the PDF has it.
void StartTable(XmlWriter& xml, const TextTable& table) {
    xml.start("w:tbl");
    xml.start("w:tblPr");
    xml.empty("w:tblW", {{"w:w", IntegerText(ColumnTwips(table, 0, table.columns()))}, {"w:type", "dxa"}});
    const int indent = ToTwips(table.left() - table.columnOrigin) - LeftBorderTwips(table) / 2;
    xml.empty("w:tblInd", {{"w:w", IntegerText(indent)}, {"w:type", "dxa"}});
    xml.empty("w:tblLayout", {{"w:type", "fixed"}});
    xml.start("w:tblCellMar");
    for (const char* side : {"w:top", "w:left", "w:bottom", "w:right"}) xml.empty(side, {{"w:w", "0"}, {"w:type", "dxa"}});
    xml.end();
    xml.end();  // w:tblPr
    xml.start("w:tblGrid");
    for (int c = 0; c < table.columns(); ++c) xml.empty("w:gridCol", {{"w:w", IntegerText(ColumnTwips(table, c, 1))}});
    xml.end();
}

void StartTableRow(XmlWriter& xml, int heightTwips, RowHeightRule rule) {
    xml.start("w:tr");
    xml.start("w:trPr");
    xml.empty("w:trHeight", {{"w:val", IntegerText(heightTwips)},
                             {"w:hRule", rule == RowHeightRule::Exact ? "exact" : "atLeast"}});
    xml.end();
}

// Children in the schema's order: tcW, gridSpan, vMerge, tcBorders, shd, textDirection.
void StartTableCell(XmlWriter& xml, const TextTable& table, const TableCell& cell, bool continuation) {
    xml.start("w:tc");
    xml.start("w:tcPr");
    xml.empty("w:tcW", {{"w:w", IntegerText(ColumnTwips(table, cell.column, cell.columnSpan))}, {"w:type", "dxa"}});
    if (cell.columnSpan > 1) xml.empty("w:gridSpan", {{"w:val", IntegerText(cell.columnSpan)}});
    if (cell.rowSpan > 1) {
        if (continuation)
            xml.empty("w:vMerge");
        else
            xml.empty("w:vMerge", {{"w:val", "restart"}});
    }
    xml.start("w:tcBorders");
    WriteBorder(xml, "w:top", cell.borders[kSideTop]);
    WriteBorder(xml, "w:left", cell.borders[kSideLeft]);
    WriteBorder(xml, "w:bottom", cell.borders[kSideBottom]);
    WriteBorder(xml, "w:right", cell.borders[kSideRight]);
    xml.end();
    if (cell.filled) xml.empty("w:shd", {{"w:val", "clear"}, {"w:color", "auto"}, {"w:fill", HexColour(cell.fillRgb)}});
    if (cell.vertical) xml.empty("w:textDirection", {{"w:val", "btLr"}});
    xml.end();  // w:tcPr
}

int CellBorderTwips(const CellBorder& border) {
    if (!border.drawn()) return 0;
    return ToTwips(border.style == BorderStyle::kDouble ? 3 * border.width : border.width);
}

int TableTopBorderTwips(const TextTable& table) {
    int twips = 0;
    for (const TableCell& cell : table.cells)
        if (cell.row == 0) twips = std::max(twips, CellBorderTwips(cell.borders[kSideTop]));
    return twips;
}

int TableBottomBorderTwips(const TextTable& table) {
    int twips = 0;
    for (const TableCell& cell : table.cells)
        if (cell.row + cell.rowSpan == table.rows()) twips = std::max(twips, CellBorderTwips(cell.borders[kSideBottom]));
    return twips;
}

int WriteTable(XmlWriter& xml, const TextTable& table, const std::vector<int>& heights, int tableTop,
               RowHeightRule rule, const std::function<void(const CellPlace&)>& body) {
    const std::vector<int> slots = CellsBySlot(table);
    StartTable(xml, table);
    int rowTop = tableTop;
    for (int r = 0; r < table.rows(); ++r) {
        StartTableRow(xml, heights[static_cast<std::size_t>(r)], rule);
        for (int c = 0; c < table.columns(); ++c) {
            const int k = slots[static_cast<std::size_t>(r * table.columns() + c)];
            if (k < 0) continue;
            const TableCell& cell = table.cells[static_cast<std::size_t>(k)];
            if (cell.column != c) continue;  // a slot inside a cell spanning columns
            const bool continuation = cell.row != r;
            StartTableCell(xml, table, cell, continuation);
            int bottom = rowTop;
            for (int s = r; s < cell.row + cell.rowSpan && s < table.rows(); ++s)
                bottom += heights[static_cast<std::size_t>(s)];
            body({cell, continuation, rowTop, bottom});
            xml.end();  // w:tc
        }
        xml.end();  // w:tr
        rowTop += heights[static_cast<std::size_t>(r)];
    }
    xml.end();  // w:tbl
    return rowTop - tableTop;
}

}  // namespace lexaro
