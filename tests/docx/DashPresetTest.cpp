#include <gtest/gtest.h>

#include "docx/DashPreset.h"

using namespace lexaro;

// Patterns in line widths go to the nearest named style; solid and broken
// patterns to none.
TEST(DashPreset, NearestNamedStyle) {
    const struct {
        std::vector<double> widths;
        const char* preset;
    } cases[] = {
        {{4, 3}, "dash"},
        {{3}, "dash"},
        {{1, 3}, "dot"},
        {{0, 2}, "shortdot"},  // dots of round caps, a period of two widths
        {{1, 1}, "shortdot"},
        {{8, 3}, "longdash"},
        {{10, 4}, "longdash"},
        {{3, 1.5}, "shortdash"},
        {{3, 2}, "shortdash"},
        {{4, 3, 1, 3}, "dashdot"},
        {{8, 2, 1, 2}, "longdashdot"},
        {{3, 1, 1, 1, 1, 1}, "shortdashdotdot"},
        {{8, 3, 1, 3, 1, 3, 1, 3}, "longdashdotdot"},
        {{}, ""},
        {{0, 0}, ""},
        {{-1, 2}, ""},
        {{1e308 * 10, 2}, ""},
    };
    for (const auto& c : cases) {
        std::string text;
        for (double w : c.widths) text += std::to_string(w) + " ";
        EXPECT_EQ(DashPreset(c.widths), c.preset) << text;
    }
}
