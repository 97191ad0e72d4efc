/*
 * Feeds made-up glyph records to the page layout and checks how glyphs become lines, how lines get
 * spaces, tab stops, columns and sections, and how glyphs drawn more than once are dropped. Most
 * tests call LayoutPage, which returns lines and sections but also writes into the records it is
 * given, so results are read from both. Lines hold indices into the records and columns hold
 * indices into the lines. Where the whole layout would hide a step's result, a test runs the steps
 * itself, in the order BuildLines, SortLines, MeasureLines, DetectColumns, BuildSections.
 * Positions are in points, with y growing down the page.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "layout/PageLayout.h"
#include "layout/RepeatedGlyphs.h"
#include "Records.h"

using namespace lexaro;
using lexaro_test::Glyphs;

namespace {

// Joins the glyphs' text in the line's own order. Needs the same records the layout worked on,
// because the layout can add space records to them. A tab stop is no glyph and leaves no trace
// here: a title and a page number set apart by a tab come out joined.
std::string LineText(const std::vector<CharRecord>& records, const TextLine& line) {
    std::string text;
    for (std::size_t i : line.glyphs) text += records[i].text;
    return text;
}

// The line must hold at least one glyph. The result refers into records, so it is good only until
// that vector changes.
const CharRecord& Head(const std::vector<CharRecord>& records, const PageLayout& layout, std::size_t line) {
    return records[layout.lines[line].glyphs.front()];
}

// Adds the column widths and the spaces between them; columns that fill the page give its width.
// For the two-column page that is 293.5 + 26.5 + 292 = 612 points.
double ColumnsTotal(const TextSection& first) {
    double total = 0;
    for (double w : first.columnWidth) total += w;
    for (double s : first.columnSpace) total += s;
    return total;
}

}  // namespace

TEST(LayoutPage, GlyphsOutOfOrderAreSortedAndMeasured) {
    std::vector<CharRecord> records;
    Glyphs g;
    // The right half is drawn first, so the glyphs come out as "abcd" only if the line is sorted
    // by x.
    g.add(records, "cd", 82, 100);
    g.add(records, "ab", 72, 100);
    const PageLayout layout = LayoutPage(records);
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_EQ(LineText(records, layout.lines[0]), "abcd");
    const TextLine& line = layout.lines[0];
    EXPECT_DOUBLE_EQ(Head(records, layout, 0).x, 72);
    // Four glyphs of 5 points, from 72 to 92.
    EXPECT_DOUBLE_EQ(line.width, 20);
    EXPECT_DOUBLE_EQ(line.top, 92.5);
    EXPECT_DOUBLE_EQ(line.bottom, 102.5);
    // minTop is the baseline less the font size, 100 - 10, and so differs from the glyph box's top
    // just above.
    EXPECT_DOUBLE_EQ(line.minTop, 90);
    // -1 stands for no line above.
    EXPECT_EQ(line.previous, -1);
    ASSERT_EQ(layout.sections.size(), 1u);
    ASSERT_EQ(layout.sections[0].columns.size(), 1u);
}

TEST(LayoutPage, LinesSplitByBaselineAndByLongJumps) {
    struct Case {
        const char* name;
        double secondX, secondBaseline;
        std::size_t lines;
    };
    // The first pair ends at 82 and its glyphs are 5 points wide, so a gap of 50 points is still
    // the same line and 51 starts a new one.
    const Case cases[] = {
        {"same baseline, next to it", 82, 100, 1},
        {"next line down", 72, 114, 2},
        {"jump of more than ten glyph widths", 82 + 51, 100, 2},
        {"jump of just ten glyph widths", 82 + 50, 100, 1},
        {"jump backwards", 10, 100, 2},
    };
    // BuildLines is called on its own because LayoutPage later joins the pieces of a single row
    // into one line with tabs, which would hide the split.
    for (const Case& c : cases) {
        std::vector<CharRecord> records;
        Glyphs g;
        g.add(records, "ab", 72, 100);
        g.add(records, "cd", c.secondX, c.secondBaseline);
        EXPECT_EQ(BuildLines(records).size(), c.lines) << c.name;
    }
}

TEST(LayoutPage, BlankAndRotatedLinesAreDropped) {
    std::vector<CharRecord> records;
    Glyphs g;
    g.add(records, "   ", 72, 100);
    g.add(records, "up", 300, 300);
    // The angle belongs to each glyph, so both letters of "up" have to be turned for the line to
    // count as rotated.
    records.back().angle = 270;
    records[records.size() - 2].angle = 270;
    const PageLayout layout = LayoutPage(records);
    EXPECT_TRUE(layout.lines.empty());
    // With no line left there is no section either, so callers must cope with a layout that has
    // neither.
    EXPECT_TRUE(layout.sections.empty());
}

TEST(LayoutPage, SmallerGlyphOnHigherBaselineIsRaised) {
    std::vector<CharRecord> records;
    Glyphs g;
    g.fontSize = 12;
    g.add(records, "x", 72, 100);
    Glyphs small;
    small.fontSize = 7;
    // Starts where the x ends, 72 + 5, but 4 points higher: close enough to stay on the same line.
    small.add(records, "2", 77, 96);
    // The returned layout is not needed: the raise is written into the records.
    LayoutPage(records);
    EXPECT_FALSE(records[0].raised);
    EXPECT_TRUE(records[1].raised);
    // The distance between the baselines, 100 - 96, as a positive number of points upwards.
    EXPECT_DOUBLE_EQ(records[1].raise, 4);
}

// A line's baseline is the one its tallest glyphs sit on, also when it
// starts with a raised mark.
TEST(LayoutPage, LineBaselineIsItsTallestGlyphs) {
    std::vector<CharRecord> records;
    Glyphs small;
    small.fontSize = 6;
    small.add(records, "1", 66, 95);
    Glyphs g;
    g.fontSize = 12;
    g.add(records, "Note", 72, 100);
    const PageLayout layout = LayoutPage(records);
    ASSERT_EQ(layout.lines.size(), 1u);
    // The head glyph keeps its own baseline, 95, so code that places a line must use the line's
    // baseline and not its first glyph's.
    EXPECT_DOUBLE_EQ(Head(records, layout, 0).baseline, 95);
    EXPECT_DOUBLE_EQ(layout.lines[0].baseline, 100);
    // The topmost of the glyphs' baselines less their sizes: 100 - 12 = 88 for the word, against
    // 95 - 6 = 89 for the mark.
    EXPECT_DOUBLE_EQ(layout.lines[0].minTop, 88);
}

TEST(LayoutPage, SpaceWidthOfTheLineComesFromItsSpace) {
    std::vector<CharRecord> records;
    Glyphs g;
    g.add(records, "a b", 72, 100);
    // The drawn space is made 3 points wide instead of the usual 2.5; that width must then reach
    // the letters' records too, not just the space's own.
    records[1].width = 3;
    LayoutPage(records);
    for (const CharRecord& r : records) EXPECT_DOUBLE_EQ(r.spaceWidth, 3);
}

TEST(LayoutPage, GapsBecomeSpaceRecordsOrTabStops) {
    struct Case {
        const char* name;
        double gap;  // space width 2.5
        bool space, tab;
        double spacing = 0;  // character spacing of the glyphs, points
    };
    // With a space width of 2.5, a gap up to 0.4 * 2.5 = 1 point adds nothing, one from 5 * 2.5 =
    // 12.5 points makes a tab stop, and one between them makes a space record. Character spacing
    // comes off the gap first: 3 - 3 leaves nothing, while 6.5 - 3 = 3.5 is a space.
    const Case cases[] = {
        {"touching", 0, false, false},
        {"at most 0.4 space widths", 1, false, false},
        {"small gap", 4, true, false},
        {"just under five spaces", 12.4, true, false},
        {"five spaces", 12.5, false, true},
        {"far off", 45, false, true},
        {"letter spacing only", 3, false, false, 3},
        {"letter spacing and a space", 6.5, true, false, 3},
    };
    for (const Case& c : cases) {
        std::vector<CharRecord> records;
        Glyphs g;
        g.add(records, "ab", 72, 100);
        // Runs before the 7 is added, so only the glyphs ahead of the gap are given the spacing.
        for (CharRecord& r : records) r.charSpacing = c.spacing;
        g.add(records, "7", 82 + c.gap, 100);
        const PageLayout layout = LayoutPage(records);
        ASSERT_EQ(layout.lines.size(), 1u) << c.name;
        const TextLine& line = layout.lines[0];
        // The space record stands in the line between b and 7, which makes it the third of four
        // glyphs. A tab adds no glyph.
        EXPECT_EQ(line.glyphs.size(), c.space ? 4u : 3u) << c.name;
        if (c.space) {
            const CharRecord& space = records[line.glyphs[2]];
            EXPECT_EQ(space.text, " ") << c.name;
            EXPECT_DOUBLE_EQ(space.x, 82) << c.name;
            EXPECT_DOUBLE_EQ(space.width, c.gap) << c.name;
            // What the space lacks to span the gap is carried as character spacing: a gap of 4
            // points gives 4 - 2.5 = 1.5. The whole gap counts here, letter spacing included, so
            // 6.5 gives 4.
            EXPECT_NEAR(space.charSpacing, c.gap - 2.5, 1e-9) << c.name;
        }
        EXPECT_EQ(line.tabStops.size(), c.tab ? 1u : 0u) << c.name;
        // The mark sits on the glyph after the gap, and the stop is that glyph's x: 82 + 12.5 =
        // 94.5 for five spaces.
        EXPECT_EQ(records[line.glyphs.back()].tabBefore, c.tab) << c.name;
        if (c.tab) {
            EXPECT_DOUBLE_EQ(line.tabStops[0], 82 + c.gap) << c.name;
        }
    }
}

TEST(LayoutPage, TwoBlocksSideBySideMakeTwoColumns) {
    std::vector<CharRecord> records = lexaro_test::TwoColumnPage(false);
    const PageLayout layout = LayoutPage(records);
    ASSERT_EQ(layout.lines.size(), 6u);
    ASSERT_EQ(layout.sections.size(), 1u);
    const TextSection& section = layout.sections[0];
    ASSERT_EQ(section.columns.size(), 2u);
    for (std::size_t l : section.columns[0]) EXPECT_EQ(LineText(records, layout.lines[l]).substr(0, 4), "left");
    for (std::size_t l : section.columns[1]) EXPECT_EQ(LineText(records, layout.lines[l]).substr(0, 5), "right");
    EXPECT_EQ(section.columns[0].size(), 3u);
    EXPECT_EQ(section.columns[1].size(), 3u);

    // The section's first line carries the section mark and the rectangles of its columns.
    const TextLine& owner = layout.lines[0];
    EXPECT_TRUE(owner.sectionStart);
    EXPECT_EQ(section.columnCount, 2);
    ASSERT_EQ(owner.columnRects.size(), 2u);
    EXPECT_FLOAT_EQ(owner.columnRects[0].x, 72);
    EXPECT_FLOAT_EQ(owner.columnRects[1].x, 320);
    // The columns and the space between them fill the page from edge to edge, though the text
    // itself starts at 72.
    EXPECT_NEAR(ColumnsTotal(section), 612, 1e-9);
    EXPECT_DOUBLE_EQ(section.columnX[1], 320);

    // The first line of the second column asks for a column break and has no line above it: the
    // left column's lines do not count, or its gap would be measured from the wrong place.
    const TextLine& rightHead = layout.lines[section.columns[1].front()];
    EXPECT_TRUE(rightHead.columnBreakBefore);
    EXPECT_DOUBLE_EQ(rightHead.columnOrigin, 320);
    EXPECT_EQ(rightHead.previous, -1);
    // Lines below in the same column measure their gap from the line above.
    const TextLine& rightSecond = layout.lines[section.columns[1][1]];
    EXPECT_EQ(rightSecond.previous, static_cast<int>(section.columns[1][0]));
}

TEST(LayoutPage, FullWidthHeadingBelowColumnsStartsASection) {
    std::vector<CharRecord> records = lexaro_test::TwoColumnPage(true);
    const PageLayout layout = LayoutPage(records);
    ASSERT_EQ(layout.sections.size(), 2u);
    EXPECT_EQ(layout.sections[0].columns.size(), 2u);
    ASSERT_EQ(layout.sections[1].columns.size(), 1u);
    // The heading is alone in its section, so its single column holds one line.
    ASSERT_EQ(layout.sections[1].columns[0].size(), 1u);
    const TextLine& heading = layout.lines[layout.sections[1].columns[0][0]];
    EXPECT_TRUE(heading.sectionStart);
    EXPECT_EQ(layout.sections[1].columnCount, 1);
    // A section of one column starts at the page's left edge, not at the text's.
    EXPECT_DOUBLE_EQ(heading.columnOrigin, 0);
    // Its gap is measured from the previous section's line with the nearest baseline.
    EXPECT_DOUBLE_EQ(Head(records, layout, static_cast<std::size_t>(heading.previous)).baseline, 128);
}

TEST(LayoutPage, ColumnsPastTheLimitFallBackToTheFirst) {
    std::vector<CharRecord> records;
    Glyphs g;
    // Glyphs of 2 points put the limit for a jump at 20 points. The blocks are 25 apart, a gap of
    // 23, so each of the 40 glyphs becomes a line of its own.
    g.glyphWidth = 2;
    // Two rows of twenty blocks: a single row would be one line, not columns.
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < 20; ++i) g.add(records, "a", 20 + 25 * i, 100 + 14 * row);
    const PageLayout layout = LayoutPage(records);
    ASSERT_EQ(layout.lines.size(), 40u);
    ASSERT_EQ(layout.sections.size(), 1u);
    const TextSection& section = layout.sections[0];
    // Twenty blocks ask for twenty columns. With room for 16, the last four blocks go to column 0,
    // which then holds (1 + 4) * 2 rows = 10 lines.
    EXPECT_EQ(section.columnCount, kMaxColumns);
    EXPECT_EQ(layout.lines[0].columnRects.size(), static_cast<std::size_t>(kMaxColumns));
    EXPECT_EQ(section.columnWidth.size(), static_cast<std::size_t>(kMaxColumns));
    EXPECT_NEAR(ColumnsTotal(section), 612, 1e-6);
    ASSERT_EQ(section.columns.size(), static_cast<std::size_t>(kMaxColumns));
    // Column 0 holds its own lines and those of the four blocks without a column.
    EXPECT_EQ(section.columns[0].size(), 10u);
    // Counts the lines over all columns: going past the limit may move a line but must not lose
    // it.
    std::size_t placed = 0;
    for (const TextColumn& column : section.columns) placed += column.size();
    EXPECT_EQ(placed, 40u);
}

TEST(LayoutPage, OneRowOfSideBySideLinesIsOneLineWithTabs) {
    // A body line, then a footer: a title at the left, a page number at the right.
    std::vector<CharRecord> records;
    Glyphs g;
    g.add(records, "body text of the page", 72, 100);
    g.add(records, "Annual report", 72, 760);
    // The title ends at 72 + 13 * 5 = 137, so the number lies 363 points away, far past ten glyph
    // widths. The two are still one line because nothing else on the page lines up with them as
    // columns.
    g.add(records, "Page 3", 500, 760);
    const PageLayout layout = LayoutPage(records);
    ASSERT_EQ(layout.lines.size(), 2u);
    ASSERT_EQ(layout.sections.size(), 1u);
    EXPECT_EQ(layout.sections[0].columnCount, 1);
    const TextLine& footer = layout.lines[1];
    EXPECT_EQ(LineText(records, footer), "Annual reportPage 3");
    ASSERT_EQ(footer.tabStops.size(), 1u);
    EXPECT_DOUBLE_EQ(footer.tabStops[0], 500);
}

TEST(LayoutPage, TabStopsPastTheLimitAreLeftOut) {
    std::vector<CharRecord> records;
    Glyphs g;
    g.glyphWidth = 1;
    // A space of 0.1 makes the 7 points between glyphs more than five spaces, so each gap calls
    // for a tab, while 7 is still within ten glyph widths and the line stays whole.
    g.spaceWidth = 0.1;
    for (int i = 0; i < 70; ++i) g.add(records, "a", 10 + 8 * i, 100);
    const PageLayout layout = LayoutPage(records);
    ASSERT_EQ(layout.lines.size(), 1u);
    const TextLine& line = layout.lines[0];
    ASSERT_EQ(line.tabStops.size(), static_cast<std::size_t>(kMaxTabStops));
    // The first glyph has no gap before it, so the 64th stop belongs to the glyph with index 64,
    // at 10 + 8 * 64 = 522.
    EXPECT_DOUBLE_EQ(line.tabStops.back(), 10 + 8 * 64);
    // Marked glyphs and stops must agree in number: a marked glyph without a stop of its own would
    // write a tab that goes to some other position.
    int marked = 0;
    for (std::size_t i : line.glyphs) marked += records[i].tabBefore ? 1 : 0;
    EXPECT_EQ(marked, kMaxTabStops);
    EXPECT_FALSE(records[line.glyphs.back()].tabBefore);
}

// Thousands of glyphs spread along one baseline, each a line of its own:
// the detection keeps its column limit and places every line; the layout
// then sees one row and makes it one line.
TEST(LayoutPage, ScatteredGlyphsOnOneRowStayWithinTheColumnLimit) {
    std::vector<CharRecord> records;
    Glyphs g;
    // Ten widths are 0.1 points and the gaps are 0.19, so BuildLines starts a new line at every
    // glyph. The last one starts at 605.8, still on a page 612 wide.
    g.glyphWidth = 0.01;
    for (int i = 0; i < 3000; ++i) g.add(records, "a", 6 + 0.2 * i, 100);
    // The steps run on a copy, so that LayoutPage below starts from untouched records.
    std::vector<CharRecord> detected = records;
    std::vector<TextLine> lines = BuildLines(detected);
    SortLines(detected, lines);
    MeasureLines(detected, lines);
    DetectColumns(detected, lines);
    ASSERT_EQ(lines.size(), 3000u);
    const std::vector<TextSection> sections = BuildSections(detected, lines);
    std::size_t placed = 0, columns = 0;
    for (const TextSection& section : sections) {
        columns = std::max(columns, section.columns.size());
        for (const TextColumn& column : section.columns) placed += column.size();
    }
    EXPECT_EQ(placed, 3000u);
    EXPECT_LE(columns, static_cast<std::size_t>(kMaxColumns));
    // Guards the check above, which a page without any columns would pass too.
    EXPECT_GE(columns, 2u);

    const PageLayout layout = LayoutPage(records);
    ASSERT_EQ(layout.lines.size(), 1u);
    std::size_t glyphs = 0;
    // Counts only the letters, since the layout may put space records between them. The glyphs are
    // 0.2 points apart, less than a tenth of their size, and still none may be dropped as a copy
    // of its neighbour.
    for (std::size_t i : layout.lines[0].glyphs) glyphs += records[i].text == "a";
    EXPECT_EQ(glyphs, 3000u);
    EXPECT_EQ(layout.sections.size(), 1u);
}

// Column rectangles that grew into each other: Word gets no negative space,
// and the columns still fill the page.
TEST(LayoutPage, OverlappingColumnRectanglesGiveNoNegativeSpace) {
    std::vector<CharRecord> records;
    Glyphs g;
    g.add(records, "left", 72, 100);
    g.add(records, "right", 420, 100);
    std::vector<TextLine> lines(2);
    // Lines made by hand: glyphs 0 to 3 are "left", 4 to 8 are "right". They come without sorting,
    // measuring and column detection, so the widths and rectangles are filled in below.
    lines[0].glyphs = {0, 1, 2, 3};
    lines[1].glyphs = {4, 5, 6, 7, 8};
    for (TextLine& line : lines) line.width = 5.0 * line.glyphs.size();
    // The first rectangle reaches 72 + 340 = 412, 12 points into the second, which starts at 400.
    // They are put on the first line, where BuildSections looks for a section's columns.
    lines[0].columnRects = {ColumnRect{72, 90, 340, 12}, ColumnRect{400, 90, 100, 12}};
    const std::vector<TextSection> sections = BuildSections(records, lines);
    ASSERT_EQ(sections.size(), 1u);
    ASSERT_EQ(sections[0].columns.size(), 2u);
    const TextSection& first = sections[0];
    ASSERT_EQ(first.columnSpace.size(), 1u);
    EXPECT_DOUBLE_EQ(first.columnSpace[0], 0);
    // The first column ends where the second starts, at 400, and the second gets the rest of the
    // page, 612 - 400 = 212.
    EXPECT_DOUBLE_EQ(first.columnWidth[0], 400);
    EXPECT_DOUBLE_EQ(first.columnWidth[1], 212);
    EXPECT_EQ(first.columnCount, 2);
    EXPECT_TRUE(lines[1].columnBreakBefore);
    EXPECT_DOUBLE_EQ(lines[1].columnOrigin, 400);
}

TEST(LayoutPage, SortingLeavesWhatAStableSortLeaves) {
    // Lines already in order skip the sort: the result must still be the
    // stable sort's, for ties, -0 against +0, NaN and orders out of place.
    const double nan = std::nan("");
    // A comparison with NaN is false both ways, so looking only at neighbours finds nothing out of
    // order in 5, NaN, 1, though 1 belongs before 5. Equal values such as -0 and +0 must keep the
    // order they came in.
    const std::vector<std::vector<double>> orders = {
        {1, 2, 3, 4},       {1, 1, 2, 2},   {4, 3, 2, 1},   {1, 3, 2, 4},   {0.0, -0.0, 0.0}, {-0.0, 0.0},
        {1, nan, 0},        {nan, 1, 0},    {2, 1, nan},    {1, 2, nan},    {nan},            {5},
        {3, 1, 2, 1, 3, 0}, {1, 2, 3, nan, 4, 5, 6, 7, 8, 9, 10, 0}, {3, nan, 1, 2},
        {5, nan, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},  // NaN hides a step down
    };
    for (const std::vector<double>& xs : orders) {
        // One line of glyphs at xs, and lines whose heads' tops are xs.
        std::vector<CharRecord> records;
        // Each value list is tested twice: as the x of glyphs within one line, and as the top of
        // lines holding one glyph each.
        std::vector<TextLine> lines(xs.size());
        TextLine all;
        for (std::size_t k = 0; k < xs.size(); ++k) {
            CharRecord r;
            r.x = xs[k];
            r.top = xs[k];
            records.push_back(r);
            all.glyphs.push_back(k);
            lines[k].glyphs = {k};
        }
        // The expected orders are lists of indices, not values, so that two equal keys changing
        // places would show.
        std::vector<std::size_t> wantGlyphs = all.glyphs;
        std::stable_sort(wantGlyphs.begin(), wantGlyphs.end(),
                         [&](std::size_t a, std::size_t b) { return records[a].x < records[b].x; });
        std::vector<std::size_t> wantHeads(xs.size());
        std::iota(wantHeads.begin(), wantHeads.end(), 0);
        std::stable_sort(wantHeads.begin(), wantHeads.end(),
                         [&](std::size_t a, std::size_t b) { return records[a].top < records[b].top; });

        std::vector<TextLine> one = {all};
        SortLines(records, one);
        EXPECT_EQ(one[0].glyphs, wantGlyphs);
        SortLines(records, lines);
        // With one glyph a line, the head's index tells which line came to stand where.
        std::vector<std::size_t> heads;
        for (const TextLine& l : lines) heads.push_back(l.glyphs.front());
        EXPECT_EQ(heads, wantHeads);
    }
}

// A word drawn again a fraction of its size away is one word: the glyph kept
// is bold when a copy of its colour lay sideways and visible when any copy
// is; a copy of another colour drawn on top of a shadow takes its place.
// Copies just too far along or across the line stay.
TEST(LayoutPage, RepeatedGlyphsOfFakeBoldAndShadowsAreDropped) {
    // A further drawing of the word, moved by dx and dy points; grey is used for red, green and
    // blue alike.
    struct Copy {
        double dx, dy;
        unsigned char grey;
        bool invisible;
    };
    struct Case {
        const char* name;
        std::vector<Copy> copies;  // drawn after the word, grey 0 and visible, at 72
        const char* text;
        bool bold;
        unsigned char grey;
        bool invisible;
    };
    // At 10 points a copy counts up to 1 point along the line, so 1.01 stays, and 2.5 points lower
    // is too far across it. Copies that stay mix with the word when sorted by x, 72, 73.01, 77 and
    // so on, which gives "WWoorrdd". The shadow case is moved sideways but not bold, because its
    // colour differs.
    const Case cases[] = {
        {"drawn once", {}, "Word", false, 0, false},
        {"drawn twice in place", {{0, 0, 0, false}}, "Word", false, 0, false},
        {"four times 0.24 apart", {{0.24, 0, 0, false}, {0.48, 0, 0, false}, {0.72, 0, 0, false}}, "Word", true, 0,
         false},
        {"shadow under it, drawn after", {{0.8, 0.8, 128, false}}, "Word", false, 128, false},
        {"hidden layer over it", {{0, 0, 0, true}}, "Word", false, 0, false},
        {"just outside a tenth of the size", {{1.01, 0, 0, false}}, "WWoorrdd", false, 0, false},
        {"a quarter of the size lower", {{0, 2.5, 0, false}}, "WWoorrdd", false, 0, false},
    };
    for (const Case& c : cases) {
        std::vector<CharRecord> records;
        Glyphs g;  // 10 points, glyphs 5 points wide
        g.add(records, "Word", 72, 100);
        for (const Copy& copy : c.copies) {
            const std::size_t first = records.size();
            g.add(records, "Word", 72 + copy.dx, 100 + copy.dy);
            for (std::size_t i = first; i < records.size(); ++i) {
                records[i].red = records[i].green = records[i].blue = copy.grey;
                records[i].invisible = copy.invisible;
            }
        }
        const PageLayout layout = LayoutPage(records);
        ASSERT_EQ(layout.lines.size(), 1u) << c.name;
        EXPECT_EQ(LineText(records, layout.lines[0]), c.text) << c.name;
        // All the glyphs left must agree, so a merge that reaches only some letters of the word
        // fails.
        for (std::size_t i : layout.lines[0].glyphs) {
            EXPECT_EQ(records[i].bold, c.bold) << c.name;
            EXPECT_EQ(records[i].red, c.grey) << c.name;
            EXPECT_EQ(records[i].invisible, c.invisible) << c.name;
        }
    }
}

// A page packed with glyphs, one in every cell the search cuts the page into
// and far more than its filter has bits: each later copy finds its own
// original among its neighbours and only it; glyphs at no finite place stay.
TEST(DropRepeatedGlyphs, DensePageEachCopyFindsItsOriginal) {
    std::vector<CharRecord> records;
    const auto glyph = [](double x, double baseline, char letter) {
        CharRecord r;
        r.text = std::string(1, letter);
        r.fontSize = 10;  // copies lie within 1 point along, 2 points across
        r.width = 2.5;
        r.x = x;
        r.baseline = baseline;
        return r;
    };
    // 60000 glyphs, 2.5 points apart both ways, which is past the reach of 1 and 2 points: no
    // original is a copy of another.
    for (int row = 0; row < 300; ++row)
        for (int column = 0; column < 200; ++column)
            records.push_back(glyph(column * 2.5, row * 2.5, static_cast<char>('a' + (row * 200 + column) % 26)));
    // These two come last, so the loops below leave them out by stopping at i + 2 < originals.
    records.push_back(glyph(std::numeric_limits<double>::quiet_NaN(), 10, 'a'));
    records.push_back(glyph(1e300, 10, 'a'));
    const std::size_t originals = records.size();
    // Each seventh glyph gets a copy 0.3 along and 0.4 down. The next glyph in the row is then 2.2
    // points away and the next row 2.1, both out of reach, so only its own original can match.
    for (std::size_t i = 0; i + 2 < originals; i += 7) {
        CharRecord copy = records[i];
        copy.x += 0.3;
        copy.baseline += 0.4;
        // A copy of another colour takes the original's place, so red and the moved x tell which
        // of the two was kept.
        copy.red = 128;
        records.push_back(copy);
    }
    DropRepeatedGlyphs(records);
    ASSERT_EQ(records.size(), originals);
    for (std::size_t i = 0; i + 2 < originals; ++i) {
        // Glyph i is still at index i: a copy that wins goes into its original's slot, and the
        // order of the records stays as it was.
        EXPECT_EQ(records[i].red, i % 7 == 0 ? 128 : 0) << i;
        // Exact comparison works because the expected value comes from the same multiplication and
        // addition as the record's x.
        EXPECT_EQ(records[i].x, (i % 200) * 2.5 + (i % 7 == 0 ? 0.3 : 0)) << i;
    }
    // NaN never equals itself, so this glyph needs isnan where the next can be compared directly.
    EXPECT_TRUE(std::isnan(records[originals - 2].x));
    EXPECT_EQ(records[originals - 1].x, 1e300);
}

// Letters repeated a glyph apart on a dense line ("ll", "...") all stay.
TEST(LayoutPage, RepeatedLettersAnAdvanceApartStay) {
    std::vector<CharRecord> records;
    Glyphs g;
    // Equal neighbours start 1.2 points apart against a limit of 1, so a slightly wider limit
    // would already swallow the second l.
    g.glyphWidth = 1.2;  // narrow glyphs, just past a tenth of the 10-point size
    g.add(records, "ll...lll", 72, 100);
    const PageLayout layout = LayoutPage(records);
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_EQ(LineText(records, layout.lines[0]), "ll...lll");
}
