// Decimal text must be printf's, character for character: the shape paths
// and styles written with it were written with printf before.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "base/DecimalText.h"

using namespace lexaro;

namespace {

std::string Printf(double value, int decimals) {
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return buf;
}

}  // namespace

TEST(DecimalText, MatchesPrintfOnEdgeCases) {
    const double inf = std::numeric_limits<double>::infinity();
    const double values[] = {0.0, -0.0, -0.4, -0.5, 0.5, 1.5, 2.5, -2.5, 0.125, 0.375, 1.005, 2.675, -1.235,
                             0.0049999, 0.005, 0.015, 1e-300, -1e-300, 123456789.995, 4503599627370495.5,
                             9007199254740993.0, 1e22, -1e22, 1.7976931348623157e308, -1.7976931348623157e308,
                             inf, -inf, std::nan(""), -std::nan(""), 6800.0 / 20, 7838.4999999, 1e15 + 0.5};
    for (double v : values)
        for (int decimals : {0, 2, 6}) EXPECT_EQ(FixedText(v, decimals), Printf(v, decimals)) << v << " " << decimals;
}

TEST(DecimalText, MatchesPrintfOnRandomValues) {
    std::mt19937_64 random(18);
    std::uniform_real_distribution<double> points(-2000.0, 2000.0);
    for (int i = 0; i < 100000; ++i) {
        double raw;
        const uint64_t bits = random();
        std::memcpy(&raw, &bits, sizeof raw);  // any double at all, NaNs included
        // Coordinates as the shape code forms them: points times 20, and
        // values on a grid of halves where ties are common.
        for (double v : {raw, points(random) * 20.0, std::round(points(random) * 8) / 8})
            for (int decimals : {0, 2, 6}) ASSERT_EQ(FixedText(v, decimals), Printf(v, decimals)) << v;
    }
}

TEST(DecimalText, AppendsIntegersAsPrintf) {
    const long long values[] = {0, 1, -1, 9, 10, -10, 2147483647, -2147483648LL,
                                std::numeric_limits<long long>::max(), std::numeric_limits<long long>::min()};
    for (long long v : values) {
        std::string text = "z:";
        AppendInteger(text, v);
        char buf[32];
        std::snprintf(buf, sizeof buf, "z:%lld", v);
        EXPECT_EQ(text, buf);
    }
    std::string text = "a";
    AppendFixed(text, 1.25, 1);
    EXPECT_EQ(text, "a1.2") << "appends after what is there; a tie goes to even as in printf";
}
