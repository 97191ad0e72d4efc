#include "docx/Measures.h"

#include <climits>
#include <cmath>

namespace lexaro {

int RoundToInt(double value) {
    // Called for every glyph's measures: within int's range the whole part
    // comes by truncation and the exact remainder decides, half away from
    // zero as std::round, without a library call. NaN fails both tests.
    if (value > -2147483648.5 && value < 2147483647.5) {
        long long whole = static_cast<long long>(value);
        const double fraction = value - static_cast<double>(whole);
        if (fraction >= 0.5)
            ++whole;
        else if (fraction <= -0.5)
            --whole;
        return static_cast<int>(whole);  // no negative zero in an int
    }
    if (!std::isfinite(value)) return 0;
    return value > 0 ? INT_MAX : INT_MIN;
}

std::string IntegerText(int value) { return std::to_string(value); }

int ToTwips(double points) { return RoundToInt(points * 20); }
int ToHalfPoints(double points) { return RoundToInt(points * 2); }
int ToEighthsOfPoint(double points) { return RoundToInt(points * 8); }
int ToPercent(double ratio) { return RoundToInt(ratio * 100); }

std::string Twips(double points) { return IntegerText(ToTwips(points)); }
std::string HalfPoints(double points) { return IntegerText(ToHalfPoints(points)); }
std::string EighthsOfPoint(double points) { return IntegerText(ToEighthsOfPoint(points)); }
std::string Percent(double ratio) { return IntegerText(ToPercent(ratio)); }

}  // namespace lexaro
