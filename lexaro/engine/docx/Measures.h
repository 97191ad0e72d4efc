#pragma once

#include <climits>
#include <cmath>
#include <string>

namespace lexaro {

// WordprocessingML measures are integers in fixed units. Every measure the
// emitter writes goes through these helpers: rounded to the nearest unit
// (halves away from zero), never "-0", not-a-number and infinities as 0,
// clamped to the range of int.

// The nearest integer to value (inline: every glyph's measures go through it).
inline int RoundToInt(double value) {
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

// value as decimal digits ("-12", "0", "240").
std::string IntegerText(int value);

// Points to twentieths of a point (w:ind, w:spacing, w:pgSz, w:pgMar, w:cols, w:tab/@w:pos).
inline int ToTwips(double points) { return RoundToInt(points * 20); }
// Points to half-points (w:sz, w:szCs, w:position, w:kern).
inline int ToHalfPoints(double points) { return RoundToInt(points * 2); }
// Points to eighths of a point (border widths).
inline int ToEighthsOfPoint(double points) { return RoundToInt(points * 8); }
// A ratio (1.0 is 100 %) to whole percent (w:w).
inline int ToPercent(double ratio) { return RoundToInt(ratio * 100); }

std::string Twips(double points);
std::string HalfPoints(double points);
std::string EighthsOfPoint(double points);
std::string Percent(double ratio);

}  // namespace lexaro
