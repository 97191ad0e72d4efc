#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "docx/TableEmission.h"

using namespace lexaro;

namespace {

// A 3 x 3 grid, rows 20 pt high: A spans two rows down the first column,
// B spans two columns of the first row, the rest are single cells.
TextTable Grid() {
    TextTable table;
    table.columnX = {72, 172, 272, 372};
    table.rowY = {100, 120, 140, 160};
    auto cell = [](int row, int column, int rowSpan, int columnSpan) {
        TableCell c;
        c.row = row;
        c.column = column;
        c.rowSpan = rowSpan;
        c.columnSpan = columnSpan;
        return c;
    };
    table.cells = {cell(0, 0, 2, 1), cell(0, 1, 1, 2), cell(1, 1, 1, 1), cell(1, 2, 1, 1),
                   cell(2, 0, 1, 1), cell(2, 1, 1, 1), cell(2, 2, 1, 1)};
    return table;
}

struct Visit {
    int row, column;
    bool continuation;
    int rowTop, bottom;
    bool operator==(const Visit& o) const {
        return row == o.row && column == o.column && continuation == o.continuation && rowTop == o.rowTop &&
               bottom == o.bottom;
    }
};

}  // namespace

// Each cell is visited once in its first row and once more for every row a
// merge carries it down, with the top of the visited row and the bottom of
// the cell's last row; slots inside a cell spanning columns are not cells.
TEST(WriteTable, VisitsCellsAndContinuationsRowByRow) {
    const TextTable table = Grid();
    XmlWriter xml;
    std::vector<Visit> visits;
    const int height = WriteTable(xml, table, RowTwips(table), 1000, RowHeightRule::Exact, [&](const CellPlace& place) {
        visits.push_back({place.cell.row, place.cell.column, place.continuation, place.rowTop, place.bottom});
        xml.empty("w:p");
    });
    EXPECT_EQ(height, 1200);
    const std::vector<Visit> want = {{0, 0, false, 1000, 1800}, {0, 1, false, 1000, 1400},
                                     {0, 0, true, 1400, 1800},  {1, 1, false, 1400, 1800},
                                     {1, 2, false, 1400, 1800}, {2, 0, false, 1800, 2200},
                                     {2, 1, false, 1800, 2200}, {2, 2, false, 1800, 2200}};
    EXPECT_EQ(visits, want);
    const std::string text = xml.take();
    std::size_t rows = 0, cells = 0;
    for (auto at = text.find("<w:tr>"); at != std::string::npos; at = text.find("<w:tr>", at + 1)) ++rows;
    for (auto at = text.find("<w:tc>"); at != std::string::npos; at = text.find("<w:tc>", at + 1)) ++cells;
    EXPECT_EQ(rows, 3u);
    EXPECT_EQ(cells, 8u);
    EXPECT_NE(text.find("<w:vMerge w:val=\"restart\"/>"), std::string::npos);
    EXPECT_NE(text.find("<w:vMerge/>"), std::string::npos);
    EXPECT_NE(text.find("<w:gridSpan w:val=\"2\"/>"), std::string::npos);
}

TEST(WriteTable, RowHeightRule) {
    const std::pair<RowHeightRule, const char*> cases[] = {{RowHeightRule::Exact, "exact"},
                                                           {RowHeightRule::AtLeast, "atLeast"}};
    for (const auto& [rule, written] : cases) {
        XmlWriter xml;
        WriteTable(xml, Grid(), RowTwips(Grid()), 0, rule, [&](const CellPlace&) { xml.empty("w:p"); });
        const std::string text = xml.take();
        const std::string row = std::string("<w:trHeight w:val=\"400\" w:hRule=\"") + written + "\"/>";
        std::size_t count = 0;
        for (auto at = text.find(row); at != std::string::npos; at = text.find(row, at + 1)) ++count;
        EXPECT_EQ(count, 3u) << written;
    }
}
