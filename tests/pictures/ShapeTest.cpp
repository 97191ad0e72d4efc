#include <gtest/gtest.h>

#include <regex>

#include "PictureTestSupport.h"
#include "pictures/ShapePreparation.h"

using namespace lexaro;
using namespace lexaro::test;

namespace {

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

PathSegment Seg(int kind, float x, float y, bool closes = false) {
    PathSegment s;
    s.kind = kind;
    s.points[0] = {x, y};
    s.pointCount = 1;
    s.closes = closes;
    return s;
}

PageGraphic Rectangle(float x, float y, float w, float h, std::array<unsigned char, 3> fill) {
    PageGraphic g;
    g.isShape = true;
    g.filled = true;
    g.fillRgb = fill;
    g.pageWidth = 612;
    g.pageHeight = 792;
    g.segments = {Seg(0, x, y), Seg(1, x + w, y), Seg(1, x + w, y + h), Seg(1, x, y + h, true)};
    return g;
}

}  // namespace

TEST(Shapes, CapturedFromThePaintOperators) {
    TempFolder tmp;
    DisplayedPages shown = Display(Fixture("shapes.pdf"), tmp.path());
    ASSERT_EQ(shown.pages.size(), 2u);
    const std::vector<PageGraphic>& g = shown.pages[0];
    // Background, white, blue rectangle, line, curve, dashed line, "B",
    // even-odd fill.
    ASSERT_EQ(g.size(), 8u);
    for (const PageGraphic& s : g) EXPECT_TRUE(s.isShape);

    EXPECT_EQ(EmitOne(g[0]), "");  // black page-sized rectangle
    EXPECT_EQ(EmitOne(g[1]), "");  // white rectangle

    EXPECT_TRUE(g[2].filled);
    EXPECT_EQ(g[2].fillRgb, (std::array<unsigned char, 3>{0, 0, 0xFF}));
    EXPECT_NEAR(g[2].shapeBox[0], 300, 0.01);
    EXPECT_NEAR(g[2].shapeBox[1], 672, 0.01);
    EXPECT_NEAR(g[2].shapeBox[2], 40, 0.01);
    EXPECT_NEAR(g[2].shapeBox[3], 20, 0.01);
    EXPECT_NE(EmitOne(g[2]).find("fillcolor=\"#0000FF\""), std::string::npos);

    // Right-to-left line: the box is as wide as the line.
    EXPECT_FALSE(g[3].filled);
    EXPECT_NEAR(g[3].shapeBox[0], 100, 0.01);
    EXPECT_NEAR(g[3].shapeBox[2], 300, 0.01);
    EXPECT_NEAR(g[3].shapeBox[3], 0, 0.01);
    EXPECT_DOUBLE_EQ(g[3].strokeWeight, 2);
    EXPECT_EQ(g[3].strokeRgb, (std::array<unsigned char, 3>{0xFF, 0, 0}));

    // A curve stays one curve: its controls and end in twentieths of a point
    // (100 600 m 150 650 200 550 250 600 c on a page 792 high), no line steps.
    const std::string curve = EmitOne(g[4]);
    EXPECT_NE(curve.find("path=\" m2000,3840 c3000,2840,4000,4840,5000,3840e\""), std::string::npos) << curve;
    EXPECT_EQ(Count(curve, " l"), 0u);

    // [3 2] on a line 1 wide: three widths on, one off is the nearest named style.
    EXPECT_NE(EmitOne(g[5]).find("<v:stroke dashstyle=\"shortdash\"/>"), std::string::npos);

    // "B": one shape, green fill and blue stroke.
    EXPECT_TRUE(g[6].filled);
    EXPECT_TRUE(g[6].stroked);
    EXPECT_EQ(g[6].fillRgb, (std::array<unsigned char, 3>{0, 0xFF, 0}));
    EXPECT_EQ(g[6].strokeRgb, (std::array<unsigned char, 3>{0, 0, 0xFF}));
    const std::string both = EmitOne(g[6]);
    EXPECT_NE(both.find("filled=\"t\" stroked=\"t\" fillcolor=\"#00FF00\" strokeweight=\"1.00pt\" "
                        "strokecolor=\"#0000FF\""),
              std::string::npos)
        << both;

    EXPECT_TRUE(g[7].filled);
    EXPECT_TRUE(g[7].evenOdd);
    EXPECT_FALSE(g[7].stroked);
}

TEST(Shapes, RectangleFilter) {
    struct Case {
        const char* name;
        PageGraphic shape;
        bool drawn;
    } cases[] = {
        {"black, page-sized", Rectangle(0, 0, 612, 792, {0, 0, 0}), false},
        {"black, 9 points smaller", Rectangle(4, 4, 603, 783, {0, 0, 0}), false},
        {"black, 11 points smaller", Rectangle(0, 0, 601, 792, {0, 0, 0}), true},
        {"white, small", Rectangle(10, 10, 5, 5, {0xFF, 0xFF, 0xFF}), false},
        {"grey, page-sized", Rectangle(0, 0, 612, 792, {0x80, 0x80, 0x80}), true},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrepareShape(c.shape);
        EXPECT_EQ(!EmitOne(c.shape).empty(), c.drawn);
    }
}

TEST(Shapes, ClipMarkedRectangleIsSkippedAndOthersStay) {
    PageGraphic g = Rectangle(10, 10, 50, 50, {0x10, 0x20, 0x30});
    const auto more = Rectangle(100, 100, 20, 20, {0x10, 0x20, 0x30}).segments;
    g.segments.insert(g.segments.end(), more.begin(), more.end());
    g.segments[3].clip = true;
    PrepareShape(g);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(g.segments[i].skip);
    for (int i = 4; i < 8; ++i) EXPECT_FALSE(g.segments[i].skip);
    EXPECT_NEAR(g.shapeBox[0], 100, 0.01);
    EXPECT_NEAR(g.shapeBox[2], 20, 0.01);
}

TEST(Shapes, NothingLeftGivesTheEmptyBox) {
    PageGraphic g = Rectangle(0, 0, 612, 792, {0, 0, 0});
    PrepareShape(g);
    EXPECT_DOUBLE_EQ(g.shapeBox[0], kNoShapePoint);
    EXPECT_DOUBLE_EQ(g.shapeBox[1], kNoShapePoint);
}

TEST(Shapes, CurveFlatteningStartsAndEndsOnTheCurve) {
    const auto pts = FlattenCurve({0, 0}, {0, 10}, {10, 10}, {10, 0});
    EXPECT_FLOAT_EQ(pts.front().x, 0);
    EXPECT_FLOAT_EQ(pts.back().x, 10);
    EXPECT_FLOAT_EQ(pts.back().y, 0);
    EXPECT_NEAR(pts[pts.size() / 2].y, 7.5, 0.1);
}

TEST(Shapes, PaintOperatorCases) {
    TempFolder tmp;
    DisplayedPages shown = Display(Fixture("paint_cases.pdf"), tmp.path());
    ASSERT_EQ(shown.pages.size(), 4u);

    // "W f": the painted path is also the clip; a clip rectangle is left out.
    const std::vector<PageGraphic>& clipped = shown.pages[0];
    ASSERT_EQ(clipped.size(), 2u);
    EXPECT_TRUE(clipped[0].segments.back().clip);
    EXPECT_EQ(EmitOne(clipped[0]), "");
    EXPECT_NE(EmitOne(clipped[1]), "");

    // A radial shading is taken whole, as one picture, instead of as a stack of filled bands.
    ASSERT_EQ(shown.pages[1].size(), 1u);
    EXPECT_FALSE(shown.pages[1][0].isShape);

    // "s" cannot be told from "h S" by the device: it is kept as a closed stroke.
    ASSERT_EQ(shown.pages[2].size(), 1u);
    EXPECT_NE(EmitOne(shown.pages[2][0]).find(" x"), std::string::npos);

    // A fill and a separate stroke of the same path are two shapes.
    ASSERT_EQ(shown.pages[3].size(), 2u);
    EXPECT_TRUE(shown.pages[3][0].filled);
    EXPECT_FALSE(shown.pages[3][1].filled);
}
