#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "docx/LineStack.h"

using namespace lexaro;

namespace {

struct Line {
    int baseline;  // twips from the page's top
    int height;    // twips from the highest glyph top to the baseline
};

struct StackCase {
    const char* name;
    int limit;  // twips
    std::vector<Line> lines;
    // Lines whose baseline the reader must put exactly where the PDF has it
    // (the others cannot be: they share or reverse a baseline).
    std::vector<std::size_t> exact;
};

// Where the reader puts each baseline when the lines are stacked with the
// given spacing, and where the column ends.
struct ReaderResult {
    std::vector<int> baselines;
    int bottom = 0;
};

ReaderResult Read(const std::vector<LineSpacing>& spacings) {
    ReaderResult result;
    for (const LineSpacing& s : spacings) {
        result.baselines.push_back(result.bottom + s.gapTwips + s.beforeTwips + ReaderAscentTwips(s.lineTwips));
        result.bottom += s.gapTwips + s.beforeTwips + s.lineTwips;
    }
    return result;
}

std::vector<LineSpacing> Stack(const StackCase& c) {
    LineStack stack(0, c.limit);
    std::vector<LineSpacing> spacings;
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
        const int next = i + 1 < c.lines.size() ? c.lines[i + 1].baseline : LineStack::kNoNextLine;
        spacings.push_back(stack.place(c.lines[i].baseline, c.lines[i].height, next));
    }
    EXPECT_EQ(stack.bottom(), Read(spacings).bottom);
    return spacings;
}

class LineStackPlacement : public ::testing::TestWithParam<StackCase> {};

}  // namespace

TEST(LineStack, ReaderPutsTheBaselineAtFourFifthsOfTheHeight) {
    EXPECT_EQ(ReaderAscentTwips(240), 192);
    EXPECT_EQ(ReaderAscentTwips(201), 160);  // whole twips, rounded down
    LineStack stack(0, 15800);
    const LineSpacing first = stack.place(2000, 200);
    EXPECT_EQ(first.lineTwips, 200);
    EXPECT_EQ(first.beforeTwips, 2000 - 160);
    EXPECT_EQ(stack.bottom(), 2040);
}

TEST_P(LineStackPlacement, BaselinesLandAndTheColumnFitsItsPage) {
    const StackCase& c = GetParam();
    const std::vector<LineSpacing> spacings = Stack(c);
    const ReaderResult read = Read(spacings);
    for (std::size_t i : c.exact) EXPECT_EQ(read.baselines[i], c.lines[i].baseline) << "line " << i;
    EXPECT_LE(read.bottom, c.limit);
    for (const LineSpacing& s : spacings) {
        EXPECT_GE(s.gapTwips, 0);
        EXPECT_GE(s.beforeTwips, 0);
        EXPECT_LE(s.beforeTwips, 31680);
        EXPECT_GE(s.lineTwips, 20);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineStackPlacement,
    ::testing::Values(
        // Body text: 10-point lines 12 points apart keep their own height.
        StackCase{"body", 15800, {{1440, 200}, {1680, 200}, {1920, 200}, {2160, 200}}, {0, 1, 2, 3}},
        // A heading above body text, a wide gap, then a line far down.
        StackCase{"headingAndGap", 15800, {{1200, 480}, {1700, 200}, {14000, 200}}, {0, 1, 2}},
        // A fraction: numerator, the line with the bar, denominator, each
        // closer than a line height to the next; then the text goes on.
        StackCase{"fraction", 15800, {{2000, 200}, {2100, 200}, {2240, 200}, {2600, 200}}, {0, 1, 2, 3}},
        // A slide full to its bottom: the last baseline a point above the edge.
        StackCase{"fullSlide", 8100 - 40,
                  {{600, 400}, {1400, 400}, {2200, 400}, {3000, 400}, {3800, 400}, {4600, 400}, {5400, 400},
                   {6200, 400}, {7000, 400}, {8080, 400}},
                  {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        // Lines that share or reverse a baseline cannot all land; the ones
        // after them do, and nothing grows past the page.
        StackCase{"sharedBaseline", 15800, {{2000, 200}, {2000, 200}, {1990, 200}, {2400, 200}}, {0, 3}},
        // A line below the page's bottom ends at the limit.
        StackCase{"belowThePage", 15800, {{15000, 200}, {40000, 200}}, {0}},
        // A gap beyond the schema's largest space before (a poster).
        StackCase{"farDown", 80000, {{200, 200}, {60000, 200}, {79000, 200}}, {0, 1, 2}}),
    [](const ::testing::TestParamInfo<StackCase>& info) { return std::string(info.param.name); });

// Most of a fraction's room goes to its lines, not to stacking them: the
// column ends at the last baseline plus a fifth of its own height.
TEST(LineStack, OverlappingLinesShareTheirRoom) {
    LineStack stack(0, 15800);
    stack.place(2000, 200, 2100);
    stack.place(2100, 200, 2240);
    stack.place(2240, 200);
    EXPECT_LE(stack.bottom(), 2240 + 200 / 5);
}

TEST(LineStack, SkipMovesTheTopDown) {
    LineStack stack(1000, 15800);
    stack.skip(20);
    EXPECT_EQ(stack.place(1500, 200).beforeTwips, 1500 - 1020 - 160);
    stack.skip(-5);  // a negative skip moves nothing
    EXPECT_EQ(stack.bottom(), 1540);
}

// Each further line below the page takes no more than a point.
TEST(LineStack, LinesBelowThePageTakeTheLeastRoom) {
    LineStack stack(0, 15800);
    stack.place(15000, 200);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(stack.place(40000 + 300 * i, 200).lineTwips, 20);
    EXPECT_LE(stack.bottom(), 15800 + 4 * 20);
}

// Coordinates at the ends of int's range (a damaged or hostile PDF) give
// sane spacing: nothing negative, the column within its limit.
TEST(LineStack, ExtremeBaselinesStayWithinThePage) {
    const int extremes[] = {INT32_MIN, INT32_MIN + 1, -1, 0, INT32_MAX - 1, INT32_MAX};
    for (int baseline : extremes)
        for (int next : {LineStack::kNoNextLine, INT32_MIN, INT32_MAX}) {
            LineStack stack(0, 15800);
            const LineSpacing s = stack.place(baseline, INT32_MAX, next);
            EXPECT_GE(s.gapTwips, 0) << baseline << " " << next;
            EXPECT_GE(s.beforeTwips, 0) << baseline << " " << next;
            EXPECT_GE(s.lineTwips, 20) << baseline << " " << next;
            EXPECT_LE(stack.bottom(), 15800) << baseline << " " << next;
        }
}
