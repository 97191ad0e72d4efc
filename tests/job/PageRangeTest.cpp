#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "job/PageRange.h"

using lexaro::CheckPageRange;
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

// What the command line accepts: the bad part is named, or nothing is.
TEST(PageRangeCheck, NamesTheFirstPartOutsideTheGrammar) {
    const struct {
        const char* text;
        bool ok;
        const char* badPart;
    } cases[] = {
        {"All Pages", true, ""},     {"  aLL pAGES ", true, ""}, {"1,5,3-12", true, ""},
        {" 1 , 3 - 5 ", true, ""},   {"12-3", true, ""},         {"999", true, ""},
        {"abc", false, "abc"},       {"1,,2", false, ""},        {"", false, ""},
        {",4", false, ""},           {"4,", false, ""},          {"0", false, "0"},
        {"-3", false, "-3"},         {"4-", false, "4-"},        {"1-2-3", false, "1-2-3"},
        {"2x,+3", false, "2x"},      {"2,+3", false, "+3"},      {"1234567890", false, "1234567890"},
    };
    for (const auto& c : cases) {
        std::string bad = "unset";
        EXPECT_EQ(CheckPageRange(c.text, bad), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(bad, c.ok ? std::string("unset") : std::string(c.badPart)) << '"' << c.text << '"';
    }
}

}  // namespace
