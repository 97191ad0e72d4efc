#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "job/PageRange.h"

using lexaro::PageRangeError;
using lexaro::SelectedPages;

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
    EXPECT_EQ(SelectedPages(c.text, c.pageCount), c.pages) << "text \"" << c.text << "\"";
    // Pages come out exactly when the checker finds nothing wrong.
    EXPECT_EQ(PageRangeError(c.text, c.pageCount).empty(), !c.pages.empty()) << "text \"" << c.text << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Grammar, PageRangeTest,
    ::testing::Values(
        RangeCase{"1,5,3-12", 20, {1, 5, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        RangeCase{"5-5", 20, {5}},
        RangeCase{"3,1,3", 20, {3, 1, 3}},
        RangeCase{" 1 , 3 - 5 ", 20, {1, 3, 4, 5}},
        RangeCase{"All Pages", 3, {1, 2, 3}},
        RangeCase{"  aLL pAGES ", 2, {1, 2}},
        RangeCase{"all", 2, {1, 2}},
        RangeCase{"all pages", 0, {}},
        // An open end means "to the last page", however far it reaches.
        RangeCase{"9-2000000000", 10, {9, 10}},
        RangeCase{"1-99999", 3, {1, 2, 3}},
        RangeCase{"3-9", 4, {3, 4}},
        RangeCase{"3", 3, {3}},
        // A part that selects no page fails the whole range.
        RangeCase{"4-6", 3, {}},
        RangeCase{"99999", 3, {}},
        RangeCase{"1,5", 3, {}},
        // Outside the grammar: nothing, never page 1 or the last page.
        RangeCase{"12-3", 20, {}},
        RangeCase{"abc", 20, {}},
        RangeCase{"-3", 20, {}},
        RangeCase{"2x,+3", 20, {}},
        RangeCase{"1,,4", 20, {}},
        RangeCase{",4", 20, {}},
        RangeCase{"4,", 20, {}}));

// The message names the first wrong part, the same with or without the
// document, so the command line says the same before and after opening it.
TEST(PageRangeCheck, NamesTheFirstWrongPartAndWhy) {
    const struct {
        const char* text;
        const char* message;  // empty: a page range
    } cases[] = {
        {"All Pages", ""},
        {"1,5,3-12", ""},
        {" 1 , 3 - 5 ", ""},
        {"999", ""},
        {"abc", "the page range part \"abc\" is not a page number (from 1) or a range such as 3-12"},
        {"1,,2", "the page range part \"\" is not a page number (from 1) or a range such as 3-12"},
        {"", "the page range is empty (write page numbers such as 1,5,3-12, or all)"},
        {"  ", "the page range is empty (write page numbers such as 1,5,3-12, or all)"},
        {"0", "the page range part \"0\" is not a page number (from 1) or a range such as 3-12"},
        {"4-", "the page range part \"4-\" is not a page number (from 1) or a range such as 3-12"},
        {"1-2-3", "the page range part \"1-2-3\" is not a page number (from 1) or a range such as 3-12"},
        {"2,+3", "the page range part \"+3\" is not a page number (from 1) or a range such as 3-12"},
        {"1, 5-2 ,x", "the page range part \"5-2\" runs backwards (write 2-5)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PageRangeError(c.text), c.message) << '"' << c.text << '"';
        EXPECT_EQ(PageRangeError(c.text, 1000), c.message) << '"' << c.text << '"';
    }
}

TEST(PageRangeCheck, SaysHowManyPagesThePdfHas) {
    EXPECT_EQ(PageRangeError("4-6", 3), "the page range part \"4-6\" selects no page: the PDF has 3 pages");
    EXPECT_EQ(PageRangeError("1, 99999", 3), "the page range part \"99999\" selects no page: the PDF has 3 pages");
    EXPECT_EQ(PageRangeError("2", 1), "the page range part \"2\" selects no page: the PDF has 1 page");
    EXPECT_EQ(PageRangeError("1-99999", 3), "");
    // Numbers beyond any page count are still numbers, never wrapped around.
    EXPECT_EQ(PageRangeError("99999999999999999999"), "");
    EXPECT_EQ(PageRangeError("99999999999999999999", 3),
              "the page range part \"99999999999999999999\" selects no page: the PDF has 3 pages");
    EXPECT_EQ(SelectedPages("2-99999999999999999999", 3), (std::vector<int>{2, 3}));
    // Grammar comes first: a reversed range is reported as such on any document.
    EXPECT_EQ(PageRangeError("9-5", 3), PageRangeError("9-5"));
}

}  // namespace
