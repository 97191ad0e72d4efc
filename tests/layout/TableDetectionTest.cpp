#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docx/PageEmission.h"
#include "docx/TableEmission.h"
#include "layout/PageLayout.h"
#include "layout/TableDetection.h"
#include "pictures/ShapePreparation.h"
#include "Records.h"

using namespace lexaro;
using lexaro_test::Glyphs;

namespace {

PathSegment Point(PathSegment::Kind kind, float x, float y, bool closes = false) {
    PathSegment s;
    s.kind = kind;
    s.points[0] = {x, y};
    s.pointCount = 1;
    s.closes = closes;
    return s;
}

PageGraphic Shape(std::vector<PathSegment> segments, bool filled) {
    PageGraphic g;
    g.isShape = true;
    g.filled = filled;
    g.stroked = !filled;
    g.strokeWeight = 0.75;
    g.pageWidth = 612;
    g.pageHeight = 792;
    g.segments = std::move(segments);
    MeasureBox(g);
    return g;
}

PageGraphic Line(float x0, float y0, float x1, float y1) {
    return Shape({Point(PathSegment::kMove, x0, y0), Point(PathSegment::kLine, x1, y1)}, false);
}

PageGraphic Rectangle(float x0, float y0, float x1, float y1, bool filled) {
    return Shape({Point(PathSegment::kMove, x0, y0), Point(PathSegment::kLine, x1, y0), Point(PathSegment::kLine, x1, y1),
                  Point(PathSegment::kLine, x0, y1, true)},
                 filled);
}

TableRule Rule(bool horizontal, double position, double from, double to, std::array<unsigned char, 3> rgb = {}) {
    TableRule r;
    r.horizontal = horizontal;
    r.position = position;
    r.from = from;
    r.to = to;
    r.border = {BorderStyle::kSingle, 0.5, rgb};
    return r;
}

// A grid of columns x rows cells, 100 by 20 points from (72, 200), drawn one
// segment per cell side; the cell texts are "r<row>c<column>".
struct Grid {
    std::vector<CharRecord> records;
    std::vector<PageGraphic> graphics;
    static constexpr float kLeft = 72, kTop = 200, kWidth = 100, kHeight = 20;

    Grid(int columns, int rows, bool headerSpans = false) {
        Glyphs g;
        g.add(records, "Before the table", 72, 180);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                if (headerSpans && r == 0 && c == 1) continue;
                g.add(records, "r" + std::to_string(r) + "c" + std::to_string(c), kLeft + c * kWidth + 4,
                      kTop + r * kHeight + 14);
            }
        g.add(records, "After the table", 72, kTop + rows * kHeight + 24);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const float x0 = kLeft + c * kWidth, y0 = kTop + r * kHeight;
                graphics.push_back(Line(x0, y0, x0 + kWidth, y0));
                if (c == 0) graphics.push_back(Line(x0, y0, x0, y0 + kHeight));
                // A header cell across the first two columns: no rule between them.
                if (!(headerSpans && r == 0 && c == 0)) graphics.push_back(Line(x0 + kWidth, y0, x0 + kWidth, y0 + kHeight));
                if (r + 1 == rows) graphics.push_back(Line(x0, y0 + kHeight, x0 + kWidth, y0 + kHeight));
            }
    }
};

std::string CellText(const std::vector<CharRecord>& records, const PageLayout& layout, const TableCell& cell) {
    std::string text;
    for (std::size_t l : cell.lines)
        for (std::size_t g : layout.lines[l].glyphs) text += records[g].text;
    return text;
}

}  // namespace

TEST(JoinRules, PiecesJoinParallelPairsDoubleAndInksStayApart) {
    struct Case {
        const char* name;
        std::vector<TableRule> rules;
        std::size_t count;
        BorderStyle style;
    } cases[] = {
        {"one segment per cell side", {Rule(true, 100, 72, 172), Rule(true, 100.2, 172, 272), Rule(true, 100, 272, 372)}, 1,
         BorderStyle::kSingle},
        {"a gap wider than a join", {Rule(true, 100, 72, 172), Rule(true, 100, 180, 272)}, 2, BorderStyle::kSingle},
        {"two lines 2 pt apart", {Rule(true, 100, 72, 372), Rule(true, 102, 72, 372)}, 1, BorderStyle::kDouble},
        {"two lines 8 pt apart", {Rule(true, 100, 72, 372), Rule(true, 108, 72, 372)}, 2, BorderStyle::kSingle},
        {"another colour", {Rule(true, 100, 72, 172), Rule(true, 100, 172, 272, {255, 0, 0})}, 2, BorderStyle::kSingle},
        {"across and down", {Rule(true, 100, 72, 172), Rule(false, 100, 72, 172)}, 2, BorderStyle::kSingle},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        JoinRules(c.rules);
        ASSERT_EQ(c.rules.size(), c.count);
        EXPECT_EQ(c.rules.front().border.style, c.style);
    }
    std::vector<TableRule> pieces{Rule(true, 100, 172, 272), Rule(true, 100, 72, 172)};
    JoinRules(pieces);
    EXPECT_DOUBLE_EQ(pieces.front().from, 72);
    EXPECT_DOUBLE_EQ(pieces.front().to, 272);
}

TEST(CollectTableDrawing, OnlyShapesMadeOfRulesAndRectanglesCount) {
    PageGraphic curve = Line(72, 100, 172, 100);
    PathSegment c;
    c.kind = PathSegment::kCurve;
    c.points = {PointF{80, 120}, PointF{90, 130}, PointF{100, 100}};
    c.pointCount = 3;
    curve.segments.push_back(c);
    PageGraphic seeThrough = Line(72, 100, 172, 100);
    seeThrough.strokeOpacity = 0.5;
    PageGraphic thinBar = Rectangle(72, 100, 372, 101, true);
    PageGraphic box = Rectangle(72, 100, 372, 300, false);
    PageGraphic fill = Rectangle(72, 100, 372, 120, true);
    struct Case {
        const char* name;
        PageGraphic graphic;
        bool usable;
        std::size_t rules, fills;
    } cases[] = {
        {"a line", Line(72, 100, 172, 100), true, 1, 0},
        {"a slanted line", Line(72, 100, 172, 110), false, 0, 0},
        {"a curve", curve, false, 0, 0},
        {"half transparent", seeThrough, false, 0, 0},
        {"a thin filled bar", thinBar, true, 1, 0},
        {"a rectangle outline", box, true, 4, 0},
        {"a filled rectangle", fill, true, 0, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const TableDrawing d = CollectTableDrawing({k.graphic});
        EXPECT_EQ(d.usable[0] != 0, k.usable);
        EXPECT_EQ(d.rules.size(), k.rules);
        EXPECT_EQ(d.fills.size(), k.fills);
    }
}

TEST(DetectTables, RuledGridBecomesCellsWithTheirLinesAndBorders) {
    Grid grid(3, 3);
    const PageLayout layout = LayoutPage(grid.records, grid.graphics);
    ASSERT_EQ(layout.tables.size(), 1u);
    const TextTable& t = layout.tables[0];
    EXPECT_EQ(t.columns(), 3);
    EXPECT_EQ(t.rows(), 3);
    EXPECT_NEAR(t.left(), 72, 0.01);
    EXPECT_NEAR(t.width(), 300, 0.01);
    EXPECT_NEAR(t.top(), 200, 0.01);
    ASSERT_EQ(t.cells.size(), 9u);
    for (const TableCell& cell : t.cells) {
        EXPECT_EQ(CellText(grid.records, layout, cell), "r" + std::to_string(cell.row) + "c" + std::to_string(cell.column));
        for (const CellBorder& b : cell.borders) EXPECT_EQ(b.style, BorderStyle::kSingle);
        for (std::size_t l : cell.lines) {
            EXPECT_EQ(layout.lines[l].table, 0);
            EXPECT_EQ(&t.cells[static_cast<std::size_t>(layout.lines[l].cell)], &cell);
        }
    }
    EXPECT_EQ(t.graphics.size(), grid.graphics.size());  // every segment became a border
    // The lines before and after stay lines of the page, around the table in its column.
    ASSERT_EQ(layout.sections.size(), 1u);
    const TextColumn& column = layout.sections[0].columns[0];
    ASSERT_EQ(column.size(), 11u);
    EXPECT_EQ(layout.lines[column.front()].table, -1);
    EXPECT_EQ(layout.lines[column.back()].table, -1);
    for (std::size_t k = 1; k + 1 < column.size(); ++k) EXPECT_EQ(layout.lines[column[k]].table, 0);
}

TEST(DetectTables, MissingRuleMergesCellsAcross) {
    Grid grid(3, 3, true);
    const PageLayout layout = LayoutPage(grid.records, grid.graphics);
    ASSERT_EQ(layout.tables.size(), 1u);
    const TextTable& t = layout.tables[0];
    ASSERT_EQ(t.cells.size(), 8u);
    EXPECT_EQ(t.cells[0].columnSpan, 2);
    EXPECT_EQ(CellText(grid.records, layout, t.cells[0]), "r0c0");
    EXPECT_EQ(t.cells[1].column, 2);
}

TEST(DetectTables, TextAndDrawingsThatAreNoTable) {
    struct Case {
        const char* name;
        std::vector<CharRecord> records;
        std::vector<PageGraphic> graphics;
    };
    std::vector<Case> cases;
    {
        Case c{"two columns of text", {}, {}};
        for (int r = 0; r < 6; ++r)
            for (int k = 0; k < 2; ++k) Glyphs().add(c.records, "words", 72 + k * 250, 100 + r * 14);
        cases.push_back(std::move(c));
    }
    {
        Case c{"three columns of prose", {}, {}};
        for (int r = 0; r < 6; ++r)
            for (int k = 0; k < 3; ++k) Glyphs().add(c.records, "one two three four five six seven", 72 + k * 180, 100 + r * 14);
        cases.push_back(std::move(c));
    }
    {
        Case c{"contents with leaders", {}, {}};
        for (int r = 0; r < 6; ++r) {
            Glyphs().add(c.records, "3", 72, 100 + r * 14);
            Glyphs().add(c.records, "Chapter", 92, 100 + r * 14);
            Glyphs().add(c.records, "........", 200, 100 + r * 14);
            Glyphs().add(c.records, "12", 400, 100 + r * 14);
        }
        cases.push_back(std::move(c));
    }
    {
        Case c{"aligned rows far apart", {}, {}};
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 3; ++k) Glyphs().add(c.records, "cell", 72 + k * 100, 100 + r * 60);
        cases.push_back(std::move(c));
    }
    {
        Case c{"a framed paragraph", {}, {Rectangle(60, 80, 400, 160, false)}};
        for (int r = 0; r < 4; ++r) Glyphs().add(c.records, "A line of a boxed note that runs on", 72, 100 + r * 14);
        cases.push_back(std::move(c));
    }
    {
        Case c{"underlined fields", {}, {}};
        for (int r = 0; r < 4; ++r) {
            Glyphs().add(c.records, "Label", 72, 100 + r * 30);
            Glyphs().add(c.records, "Value", 156, 98 + r * 30);
            c.graphics.push_back(Line(150, 102 + r * 30, 450, 102 + r * 30));
        }
        cases.push_back(std::move(c));
    }
    {
        Case c{"a grid with no text", {}, Grid(3, 3).graphics};
        Glyphs().add(c.records, "Caption below", 72, 300);
        cases.push_back(std::move(c));
    }
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PageLayout layout = LayoutPage(c.records, c.graphics);
        EXPECT_TRUE(layout.tables.empty());
        for (const TextLine& l : layout.lines) EXPECT_EQ(l.table, -1);
    }
}

TEST(DetectTables, AlignedColumnsWithoutRulesAreATable) {
    std::vector<CharRecord> records;
    Glyphs g;
    g.add(records, "Name", 72, 100);
    g.add(records, "Unit", 200, 100);
    g.add(records, "Price", 300, 100);
    for (int r = 1; r < 5; ++r) {
        g.add(records, "item" + std::to_string(r), 72, 100 + r * 14);
        g.add(records, "box", 200, 100 + r * 14);
        if (r != 3) g.add(records, std::to_string(r) + ".50", 300, 100 + r * 14);  // an empty cell
    }
    const PageLayout layout = LayoutPage(records);
    ASSERT_EQ(layout.tables.size(), 1u);
    const TextTable& t = layout.tables[0];
    EXPECT_FALSE(t.ruled);
    EXPECT_EQ(t.columns(), 3);
    EXPECT_EQ(t.rows(), 5);
    ASSERT_EQ(t.cells.size(), 15u);
    EXPECT_EQ(CellText(records, layout, t.cells[3]), "item1");
    EXPECT_EQ(CellText(records, layout, t.cells[11]), "");
    for (const TableCell& cell : t.cells)
        for (const CellBorder& b : cell.borders) EXPECT_FALSE(b.drawn());
    EXPECT_TRUE(t.graphics.empty());
}

TEST(DetectTables, NextLinesOfACellJoinItsRowOnlyBesideEmptyCells) {
    // Text rows at baselines, one text per column ("" for none); with rules
    // across (above the first row, under the header, under the last) or none.
    struct Case {
        const char* name;
        bool rulesAcross;
        std::vector<double> baselines;
        std::vector<std::vector<std::string>> rows;
        std::vector<std::vector<std::string>> cells;  // what the table's cells read, row by row
    };
    const std::vector<double> columnX{72, 160, 300, 380};
    const std::vector<Case> cases{
        {"unruled, rows as close as a cell's lines",
         false,
         {100, 112, 124, 136, 148, 160},
         {{"Code", "Description", "Qty", "Price"},
          {"A100", "Hex bolts", "200", "14.00"},
          {"A210", "Wing nuts", "50", "9.50"},
          {"", "stainless", "", ""},
          {"B015", "Washers", "500", "6.25"},
          {"C310", "Cable ties", "100", "3.80"}},
         {{"Code", "Description", "Qty", "Price"},
          {"A100", "Hex bolts", "200", "14.00"},
          {"A210", "Wing nutsstainless", "50", "9.50"},
          {"B015", "Washers", "500", "6.25"},
          {"C310", "Cable ties", "100", "3.80"}}},
        {"unruled, a label down two rows stays two rows",
         false,
         {100, 114, 128, 142, 156},
         {{"Group", "Item", "Price", ""},
          {"Fruit", "Apple", "3.00", ""},
          {"", "Pear", "2.00", ""},
          {"Nuts", "Walnut", "5.00", ""},
          {"", "Almond", "6.00", ""}},
         {{"Group", "Item", "Price"},
          {"Fruit", "Apple", "3.00"},
          {"", "Pear", "2.00"},
          {"Nuts", "Walnut", "5.00"},
          {"", "Almond", "6.00"}}},
        {"unruled, a list in two column pairs ends with a row of the first pair",
         false,
         {100, 112, 124, 136},
         {{"0041", "A", "0044", "D"}, {"0042", "B", "0045", "E"}, {"0043", "C", "0046", "F"}, {"0047", "G", "", ""}},
         {{"0041", "A", "0044", "D"}, {"0042", "B", "0045", "E"}, {"0043", "C", "0046", "F"}, {"0047", "G", "", ""}}},
        {"unruled, a heading of one cell parts the rows",
         false,
         {100, 112, 124, 136, 148, 160},
         {{"Name", "Unit", "Price", ""},
          {"Paper", "box", "4.00", ""},
          {"Pens", "set", "2.50", ""},
          {"Stationery", "", "", ""},
          {"Ink", "pot", "3.00", ""},
          {"Tape", "roll", "1.20", ""}},
         {{"Name", "Unit", "Price"}, {"Paper", "box", "4.00"}, {"Pens", "set", "2.50"}}},
        {"rules across, a cell's lines closer than the rows",
         true,
         {100, 118, 130, 148, 166, 178},
         {{"Step", "What", "Time", "Cost"},
          {"Mix", "Flour", "10", "2"},
          {"", "kneaded", "min", ""},
          {"Rise", "Rests", "2 h", "0"},
          {"Bake", "Hot oven", "40", "3"},
          {"", "browned", "min", ""}},
         {{"Step", "What", "Time", "Cost"},
          {"Mix", "Flourkneaded", "10min", "2"},
          {"Rise", "Rests", "2 h", "0"},
          {"Bake", "Hot ovenbrowned", "40min", "3"}}},
        {"unruled, a short line after the table stays out of it",
         false,
         {100, 114, 128, 142},
         {{"Name", "Unit", "Price", ""},
          {"Paper", "box", "4.00", ""},
          {"Pens", "set", "2.50", ""},
          {"Source", "", "", ""}},
         {{"Name", "Unit", "Price"}, {"Paper", "box", "4.00"}, {"Pens", "set", "2.50"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CharRecord> records;
        std::vector<PageGraphic> graphics;
        Glyphs g;
        g.add(records, "Some prose above the table", 72, 70);
        for (std::size_t r = 0; r < c.rows.size(); ++r)
            for (std::size_t k = 0; k < c.rows[r].size(); ++k)
                if (!c.rows[r][k].empty()) g.add(records, c.rows[r][k], columnX[k], c.baselines[r]);
        if (c.rulesAcross) {
            const double top = c.baselines.front() - 13, bottom = c.baselines.back() + 6;
            for (double y : {top, c.baselines.front() + 5, bottom}) graphics.push_back(Line(72, y, 440, y));
        }
        const PageLayout layout = LayoutPage(records, graphics);
        ASSERT_EQ(layout.tables.size(), 1u);
        const TextTable& t = layout.tables[0];
        ASSERT_EQ(t.rows(), static_cast<int>(c.cells.size()));
        ASSERT_EQ(t.columns(), static_cast<int>(c.cells[0].size()));
        for (const TableCell& cell : t.cells)
            EXPECT_EQ(CellText(records, layout, cell),
                      c.cells[static_cast<std::size_t>(cell.row)][static_cast<std::size_t>(cell.column)])
                << cell.row << "," << cell.column;
        // No line of a row is left outside the table.
        for (const TextLine& l : layout.lines) {
            if (l.table != -1) continue;
            std::string text;
            for (std::size_t k : l.glyphs) text += records[k].text;
            for (const auto& row : c.rows)
                for (const std::string& piece : row) {
                    bool inTable = false;
                    for (const auto& cells : c.cells)
                        for (const std::string& cell : cells)
                            inTable = inTable || cell.find(piece) != std::string::npos;
                    EXPECT_TRUE(piece.empty() || !inTable || text.find(piece) == std::string::npos) << text;
                }
        }
    }
}

TEST(EmitPage, RuledGridIsAWordTableBetweenItsNeighbours) {
    Grid grid(3, 3);
    PageGraphic other = Line(72, 600, 300, 640);  // a slanted line: no rule of any table
    grid.graphics.push_back(other);
    grid.graphics.back().relationshipId.clear();
    EmissionState state;
    state.lastPageFlag = true;
    XmlWriter xml;
    EmitPage(state, 1, grid.records, xml, grid.graphics);
    const std::string out = xml.take();
    const auto before = out.find(">Before"), table = out.find("<w:tbl>"), after = out.find(">After");
    ASSERT_NE(table, std::string::npos);
    EXPECT_LT(before, table);
    EXPECT_LT(table, after);
    EXPECT_LT(out.find(">r0c2<"), out.find(">r1c0<"));  // row by row
    EXPECT_NE(out.find("<w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/></w:tblGrid>"),
              std::string::npos);
    // Half the 0.75 pt left border further left than the grid's 72 pt, so the
    // reader's border, drawn right of the edge, lies on the PDF's rule; the
    // text, which a reader starts after the border, 4 pt into the cell less
    // the 0.4 pt the border takes beyond the table's shift.
    EXPECT_NE(out.find("<w:tblInd w:w=\"1433\" w:type=\"dxa\"/>"), std::string::npos);
    const std::size_t cellText = out.find(">r1c1<");
    ASSERT_NE(cellText, std::string::npos);
    EXPECT_NE(out.rfind("<w:ind w:left=\"72\"/>", cellText), std::string::npos);
    EXPECT_GT(out.rfind("<w:ind w:left=\"72\"/>", cellText), out.rfind("<w:tc>", cellText));
    EXPECT_NE(out.find("<w:trHeight w:val=\"400\" w:hRule=\"exact\"/>"), std::string::npos);
    EXPECT_NE(out.find("<w:top w:val=\"single\" w:sz=\"6\" w:space=\"0\" w:color=\"000000\"/>"), std::string::npos);
    // The slanted line is still drawn, the rules are not.
    std::size_t shapes = 0;
    for (auto at = out.find("<v:shape "); at != std::string::npos; at = out.find("<v:shape ", at + 1)) ++shapes;
    EXPECT_EQ(shapes, 1u);
    // The body does not end with the table.
    EXPECT_LT(out.rfind("</w:tbl>"), out.rfind("</w:p>"));
}

TEST(FitTableAbove, ATableEndingBelowThePageRoomRisesThenItsRowsGiveWay) {
    struct Case {
        const char* name;
        int room, leastGap, gap;
        std::vector<int> rows;
        int gapAfter;
        std::vector<int> rowsAfter;
    };
    const std::vector<Case> cases{
        {"fits: nothing moves", 1000, 0, 100, {400, 400}, 100, {400, 400}},
        {"ends exactly at the room", 900, 0, 100, {400, 400}, 100, {400, 400}},
        {"rises into the gap", 860, 0, 100, {400, 400}, 60, {400, 400}},
        {"keeps the gap a reader needs", 800, 20, 30, {400, 400}, 20, {400, 380}},
        {"last row first, a point each at least", 300, 0, 0, {200, 200, 200}, 0, {200, 80, 20}},
        {"no room at all", 0, 0, 50, {100, 100}, 0, {20, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int gap = c.gap;
        std::vector<int> rows = c.rows;
        FitTableAbove(c.room, c.leastGap, gap, rows);
        EXPECT_EQ(gap, c.gapAfter);
        EXPECT_EQ(rows, c.rowsAfter);
    }
}
