#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "docx/RotatedTextBox.h"
#include "layout/PageLayout.h"
#include "layout/RotatedText.h"

using namespace lexaro;

namespace {

// Glyphs of text along a baseline at angle (degrees clockwise on the page,
// y down) from (x, y), each advance wide, gap points after the word breaks given.
void AddRotated(std::vector<CharRecord>& records, const std::string& text, double angle, double x, double y,
                double advance = 6, double gap = 0) {
    const double a = angle * M_PI / 180;
    const double dx = std::cos(a), dy = std::sin(a);
    double t = 0;
    for (char ch : text) {
        if (ch == '|') {
            t += gap;
            continue;
        }
        CharRecord r;
        r.text = std::string(1, ch);
        r.fontName = "Arial";
        r.fontSize = 12;
        r.angle = angle;
        r.originX = x + t * dx;
        r.originY = y + t * dy;
        r.advance = advance;
        r.spaceWidth = 3;
        r.pageWidth = 612;
        r.pageHeight = 792;
        records.push_back(r);
        t += advance;
    }
}

std::string Text(const std::vector<CharRecord>& records, const RotatedLine& line) {
    std::string text;
    for (std::size_t i : line.glyphs) text += records[i].text;
    return text;
}

}  // namespace

TEST(RotatedText, GlyphsGroupIntoLinesAlongTheirDirection) {
    std::vector<CharRecord> records;
    AddRotated(records, "Side|bar", 270, 40, 500, 6, 4);  // reads upwards, one word gap
    AddRotated(records, "Next", 270, 60, 500);             // a parallel line beside it
    AddRotated(records, "Stamp", 45, 250, 400);
    AddRotated(records, "Flat", 0, 72, 100);              // upright: not rotated text
    const std::vector<RotatedLine> lines = BuildRotatedLines(records);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(Text(records, lines[0]), "Side bar");
    EXPECT_EQ(Text(records, lines[1]), "Next");
    EXPECT_EQ(Text(records, lines[2]), "Stamp");
    EXPECT_DOUBLE_EQ(lines[0].angle, 270);
    EXPECT_DOUBLE_EQ(lines[0].originX, 40);
    EXPECT_DOUBLE_EQ(lines[0].originY, 500);
    EXPECT_NEAR(lines[0].length, 7 * 6 + 4, 1e-9);
    EXPECT_NEAR(lines[2].length, 5 * 6, 1e-9);
}

TEST(RotatedText, LetterGapsAreNoSpaces) {
    std::vector<CharRecord> records;
    AddRotated(records, "S|p|a|c|e|d", 90, 500, 100, 6, 1);
    const std::vector<RotatedLine> lines = BuildRotatedLines(records);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Text(records, lines[0]), "Spaced");
}

TEST(RotatedText, PageLayoutCarriesRotatedLines) {
    std::vector<CharRecord> records;
    AddRotated(records, "Up", 90, 40, 500);
    const PageLayout layout = LayoutPage(records);
    EXPECT_TRUE(layout.lines.empty());
    ASSERT_EQ(layout.rotatedLines.size(), 1u);
    EXPECT_EQ(Text(records, layout.rotatedLines[0]), "Up");
}

// Turning the placed box about its centre brings the box's baseline start
// onto the line's origin, the box's writing direction onto the line's.
// Quarter turns come as upright boxes of vertical text with the turned
// box's outline.
TEST(RotatedTextBox, TurnedBoxPutsTheBaselineWhereThePageHasIt) {
    struct Case {
        double angle;
        int rotation;
        std::string flow;
    };
    const Case cases[] = {{90, 0, "vert"}, {270, 0, "vert270"}, {180, 180, "horz"}, {45, 45, "horz"}, {30, 30, "horz"}};
    for (const Case& c : cases) {
        RotatedLine line;
        line.angle = c.angle;
        line.originX = 200;
        line.originY = 300;
        line.length = 120;
        line.fontSize = 14;
        TextBoxPlacement box = PlaceRotatedLine(line);
        EXPECT_EQ(box.rotation, c.rotation) << c.angle;
        EXPECT_EQ(box.textFlow, c.flow) << c.angle;
        const double cx = box.left + box.width / 2, cy = box.top + box.height / 2;
        if (c.flow != "horz") std::swap(box.width, box.height);  // the box before its quarter turn
        box.left = cx - box.width / 2;
        box.top = cy - box.height / 2;
        EXPECT_GT(box.width, line.length) << c.angle;
        EXPECT_GT(box.height, line.fontSize) << c.angle;
        const double phi = c.angle * M_PI / 180;
        // The baseline's start in the unturned box: its left edge, near the bottom.
        const double bx = box.left, by = box.top + 0.95 * line.fontSize;
        const double px = cx + (bx - cx) * std::cos(phi) - (by - cy) * std::sin(phi);
        const double py = cy + (bx - cx) * std::sin(phi) + (by - cy) * std::cos(phi);
        EXPECT_NEAR(px, line.originX, 1e-6) << c.angle;
        EXPECT_NEAR(py, line.originY, 1e-6) << c.angle;
    }
}
