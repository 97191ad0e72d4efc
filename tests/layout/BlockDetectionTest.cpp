#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Utf8.h"
#include "layout/BlockDetection.h"
#include "layout/PageLayout.h"
#include "Records.h"

using namespace lexaro;
using lexaro_test::Glyphs;

namespace {

// A page built line by line: every glyph 5 points wide, 10-point text unless told.
struct Page {
    std::vector<CharRecord> records;

    void line(const std::string& text, double x, double baseline, double size = 10, bool bold = false) {
        Glyphs g;
        g.fontSize = size;
        g.glyphWidth = size / 2;
        g.spaceWidth = size / 4;
        // One glyph per character, not per byte.
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t from = at;
            NextUtf8CodePoint(text, at);
            g.add(records, "x", x, baseline);
            records.back().text = text.substr(from, at - from);
            records.back().bold = bold;
            x += g.glyphWidth;
        }
    }

    // The blocks of the page's one column.
    std::vector<TextBlock> blocks() {
        layout = LayoutPage(records);
        const TextColumn& column = layout.sections.at(0).columns.at(0);
        double left = 1e9, right = -1e9;
        for (std::size_t l : column) {
            left = std::min(left, LineLeft(records, layout.lines[l]));
            right = std::max(right, LineRight(records, layout.lines[l]));
        }
        return DetectBlocks(records, layout, column, left, right, BodyFontSize(records));
    }

    PageLayout layout;
};

// Words of 5 letters: n characters of text ending in a letter.
std::string Words(std::size_t n, char letter = 'w') {
    std::string text;
    while (text.size() < n) text += text.empty() || text.size() % 6 != 5 ? letter : ' ';
    if (text.back() == ' ') text.back() = letter;
    return text;
}

std::vector<std::size_t> LineCounts(const std::vector<TextBlock>& blocks) {
    std::vector<std::size_t> counts;
    for (const TextBlock& b : blocks) counts.push_back(b.lines.size());
    return counts;
}

}  // namespace

// Six lines that fill the measure but the last: one justified block, its
// pitch the baseline distance and its measure the lines' edges.
TEST(DetectBlocks, JustifiedParagraph) {
    Page page;
    for (int k = 0; k < 5; ++k) page.line(Words(71), 72, 100 + 12 * k);
    page.line(Words(30), 72, 160);
    const std::vector<TextBlock> blocks = page.blocks();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].lines.size(), 6u);
    EXPECT_EQ(blocks[0].alignment, BlockAlignment::Justified);
    EXPECT_EQ(blocks[0].kind, BlockKind::Paragraph);
    EXPECT_DOUBLE_EQ(blocks[0].pitch, 12);
    EXPECT_DOUBLE_EQ(blocks[0].left, 72);
    EXPECT_DOUBLE_EQ(blocks[0].right, 72 + 71 * 5);
    EXPECT_DOUBLE_EQ(blocks[0].firstIndent(), 0);
}

// Lines that end short only because their next word did not fit stay one
// ragged (left-aligned) paragraph; a line with room for the next word ends its paragraph.
TEST(DetectBlocks, ShortLinesEndParagraphsOnlyWhenTheNextWordFitted) {
    Page page;
    page.line(Words(65), 72, 100);                 // ends 30 points short, the next word is 50 wide
    page.line("wwwwwwwwww " + Words(60), 72, 112);  // 71 characters
    page.line(Words(40), 72, 124);                 // room for the next line's first word
    page.line("www " + Words(60), 72, 136);
    page.line(Words(20), 72, 148);
    const std::vector<TextBlock> blocks = page.blocks();
    EXPECT_EQ(LineCounts(blocks), (std::vector<std::size_t>{3, 2}));
    EXPECT_EQ(blocks[0].alignment, BlockAlignment::Left);
}

// A larger baseline distance, another font size or another weight start a block.
TEST(DetectBlocks, GapsSizesAndWeightsSeparateBlocks) {
    struct Case {
        const char* name;
        double secondBaseline, secondSize;
        bool secondBold;
        std::size_t blocks;
    };
    const Case cases[] = {
        {"same pitch", 124, 10, false, 1},
        {"a gap", 150, 10, false, 2},
        {"a larger size", 124, 12, false, 2},
        {"bold", 124, 10, true, 2},
    };
    for (const Case& c : cases) {
        Page page;
        page.line(Words(71), 72, 100);
        page.line(Words(71), 72, 112);
        page.line(Words(71), 72, c.secondBaseline, c.secondSize, c.secondBold);
        page.line(Words(20), 72, c.secondBaseline + 12, c.secondSize, c.secondBold);
        EXPECT_EQ(page.blocks().size(), c.blocks) << c.name;
    }
}

TEST(DetectBlocks, FirstLineAndHangingIndents) {
    Page indented;
    indented.line(Words(67), 92, 100);
    indented.line(Words(71), 72, 112);
    indented.line(Words(30), 72, 124);
    std::vector<TextBlock> blocks = indented.blocks();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_DOUBLE_EQ(blocks[0].firstIndent(), 20);

    Page hanging;
    hanging.line(Words(71), 72, 100);
    hanging.line(Words(67), 92, 112);
    hanging.line(Words(30), 92, 124);
    blocks = hanging.blocks();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_DOUBLE_EQ(blocks[0].left, 92);
    EXPECT_DOUBLE_EQ(blocks[0].firstIndent(), -20);
}

TEST(DetectBlocks, CentredAndFlushRightLines) {
    Page centred;
    centred.line(Words(40), 206, 100);
    centred.line(Words(20), 256, 112);
    centred.line(Words(30), 231, 124);
    centred.line(Words(90), 81, 200);  // the column's width
    std::vector<TextBlock> blocks = centred.blocks();
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].lines.size(), 3u);
    EXPECT_EQ(blocks[0].alignment, BlockAlignment::Centre);

    Page right;
    right.line(Words(40), 331, 100);
    right.line(Words(20), 431, 112);
    right.line(Words(90), 81, 200);
    blocks = right.blocks();
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].alignment, BlockAlignment::Right);
}

// Larger or bold short blocks are headings; the body's paragraphs are not.
TEST(DetectBlocks, Headings) {
    Page page;
    page.line("Chapter one", 72, 90, 18);
    page.line("Bold lead", 72, 120, 10, true);
    page.line(Words(71), 72, 140);
    page.line(Words(71), 72, 152);
    page.line(Words(30), 72, 164);
    const std::vector<TextBlock> blocks = page.blocks();
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].kind, BlockKind::Heading);
    EXPECT_EQ(blocks[1].kind, BlockKind::Heading);
    EXPECT_EQ(blocks[2].kind, BlockKind::Paragraph);
}

TEST(FindListMarker, MarkersAndNonMarkers) {
    struct Case {
        const char* text;
        ListKind kind;
        int value;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"\u2022 item", ListKind::Bullet, 1, "", ""},
        {"- item", ListKind::Bullet, 1, "", ""},
        {"1. item", ListKind::Decimal, 1, "", "."},
        {"12) item", ListKind::Decimal, 12, "", ")"},
        {"(a) item", ListKind::LowerLetter, 1, "(", ")"},
        {"c. item", ListKind::LowerLetter, 3, "", "."},
        {"iv) item", ListKind::LowerRoman, 4, "", ")"},
        {"B. item", ListKind::UpperLetter, 2, "", "."},
        {"XII. item", ListKind::UpperRoman, 12, "", "."},
        {"word item", ListKind::None, 0, "", ""},
        {"1.5 item", ListKind::None, 0, "", ""},
        {"(a item", ListKind::None, 0, "", ""},
        {"1.", ListKind::None, 0, "", ""},  // nothing after the marker
        {"2024. item", ListKind::None, 0, "", ""},
    };
    for (const Case& c : cases) {
        Page page;
        page.line(c.text, 72, 100);
        page.layout = LayoutPage(page.records);
        const ListMarker m = FindListMarker(page.records, page.layout.lines.at(0));
        EXPECT_EQ(m.kind, c.kind) << c.text;
        if (c.kind == ListKind::None) continue;
        EXPECT_EQ(m.value, c.value) << c.text;
        EXPECT_EQ(m.before, c.before) << c.text;
        EXPECT_EQ(m.after, c.after) << c.text;
        EXPECT_DOUBLE_EQ(m.left, 72) << c.text;
        EXPECT_GT(m.textLeft, 72) << c.text;
    }
}

// Each marker starts an item; a line under an item's text continues it.
TEST(DetectBlocks, ListItemsWithContinuationLines) {
    Page page;
    page.line("\u2022 " + Words(60), 72, 100);
    page.line(Words(40), 82, 112);  // under the item's text
    page.line("\u2022 " + Words(30), 72, 124);
    page.line("1. " + Words(30), 90, 136);
    page.line("2. " + Words(30), 90, 148);
    page.line("h. " + Words(30), 72, 160);
    page.line("i. " + Words(30), 72, 172);  // the letter after h, not a roman one
    const std::vector<TextBlock> blocks = page.blocks();
    ASSERT_EQ(LineCounts(blocks), (std::vector<std::size_t>{2, 1, 1, 1, 1, 1}));
    for (const TextBlock& b : blocks) EXPECT_EQ(b.kind, BlockKind::ListItem);
    EXPECT_EQ(blocks[0].marker.kind, ListKind::Bullet);
    EXPECT_DOUBLE_EQ(blocks[0].firstIndent(), -10);
    EXPECT_EQ(blocks[3].marker.kind, ListKind::Decimal);
    EXPECT_EQ(blocks[3].marker.value, 2);
    EXPECT_EQ(blocks[5].marker.kind, ListKind::LowerLetter);
    EXPECT_EQ(blocks[5].marker.value, 9);
}

// A line with tab stops stays a line of its own.
TEST(DetectBlocks, LinesWithTabStopsStandAlone) {
    Page page;
    page.line(Words(71), 72, 100);
    page.line("Name", 72, 112);
    page.line("Value", 122, 112);
    page.line(Words(71), 72, 124);
    const std::vector<TextBlock> blocks = page.blocks();
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[1].kind, BlockKind::Fixed);
}

// Chinese lines break between any two characters: a line that ends a
// character's width or more short of the measure ends its paragraph.
TEST(DetectBlocks, IdeographicLinesEndWhereTheNextCharacterWouldHaveFitted) {
    std::string full, shortLine;
    for (int k = 0; k < 40; ++k) full += "\u5B57";
    for (int k = 0; k < 30; ++k) shortLine += "\u5B57";
    Page page;
    page.line(full, 72, 100);
    page.line(full, 72, 112);
    page.line(shortLine + "\u3002", 72, 124);  // ends its paragraph
    page.line(full, 72, 136);
    page.line(full.substr(0, full.size() - 6) + "\u3002", 72, 148);  // a character short: ends too
    page.line(shortLine, 72, 160);
    EXPECT_EQ(LineCounts(page.blocks()), (std::vector<std::size_t>{3, 2, 1}));
}

// A bullet a tab away from its item's text is still a list item; other
// lines with tab stops stay alone.
TEST(DetectBlocks, MarkerBeforeATabStillMakesAListItem) {
    Page page;
    page.line("\u2022", 72, 100);
    page.line(Words(60), 96, 100);
    page.line(Words(20), 96, 112);
    const std::vector<TextBlock> blocks = page.blocks();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].kind, BlockKind::ListItem);
    EXPECT_DOUBLE_EQ(blocks[0].marker.textLeft, 96);
    EXPECT_EQ(blocks[0].lines.size(), 2u);
}
