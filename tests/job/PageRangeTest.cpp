#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "job/PageRange.h"

using lexaro::ParsePageRange;

namespace {

struct RangeCase {
    const char* text;
    int pageCount;
    std::vector<int> pages;
};

void PrintTo(const RangeCase& c, std::ostream* os) { *os << '"' << c.text << "\" of " << c.pageCount; }

class PageRangeTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(PageRangeTest, YieldsPagesInWrittenOrder) {
    const RangeCase& c = GetParam();
    std::vector<int> pages;
    ParsePageRange(c.text, c.pageCount, pages);
    EXPECT_EQ(pages, c.pages) << "text \"" << c.text << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Grammar, PageRangeTest,
    ::testing::Values(
        RangeCase{"1,5,3-12", 20, {1, 5, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        RangeCase{"12-3", 20, {}},
        RangeCase{"5-5", 20, {5}},
        RangeCase{"3,1,3", 20, {3, 1, 3}},
        RangeCase{"1,,4", 20, {1}},
        RangeCase{",4", 20, {}},
        RangeCase{"4,", 20, {4}},
        RangeCase{"All Pages", 3, {1, 2, 3}},
        RangeCase{"  aLL pAGES ", 2, {1, 2}},
        RangeCase{"all pages", 0, {}},
        RangeCase{"abc", 20, {0}},
        RangeCase{"-3", 20, {0, 1, 2, 3}},
        RangeCase{" 7", 20, {7}},
        RangeCase{"2x,+3", 20, {2, 3}},
        RangeCase{"999", 10, {999}},
        // A range reaching far past the end stops at the last page.
        RangeCase{"9-2000000000", 10, {9, 10}},
        RangeCase{"12-15", 10, {12}}));

}  // namespace
