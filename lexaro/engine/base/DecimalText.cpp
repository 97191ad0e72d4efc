#include "base/DecimalText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace lexaro {

namespace {

// |scaled| rounded to the nearest whole number, ties to even; scaled is
// below 2^63, so the truncation and the remainder are exact.
template <class Real>
unsigned long long RoundedMagnitude(Real scaled) {
    const Real magnitude = scaled < 0 ? -scaled : scaled;
    unsigned long long whole = static_cast<unsigned long long>(magnitude);
    const Real fraction = magnitude - static_cast<Real>(whole);
    if (fraction > Real(0.5) || (fraction == Real(0.5) && (whole & 1))) ++whole;
    return whole;
}

// Whole numbers and hundredths, the shape paths' and styles' numbers, from
// an integer: value * 10^decimals is exact (in long double for hundredths:
// a 64-bit significand holds 53 bits times 100 = 4 * 25), so rounding it to
// the nearest, ties to even, is what printf does with the exact value. The
// sign is the value's, as printf gives "-0" and "-0.00". False when another
// path must write the number.
bool AppendSmallFixed(std::string& out, double value, int decimals) {
    static_assert(std::numeric_limits<long double>::digits >= 64, "needs an extended long double");
    if (decimals != 0 && decimals != 2) return false;
    if (!(std::fabs(value) < 1e15)) return false;  // NaN, infinities and large values too
    unsigned long long whole =
        decimals == 0 ? RoundedMagnitude(value) : RoundedMagnitude(static_cast<long double>(value) * 100);
    char buf[32];
    char* end = buf + sizeof buf;
    char* p = end;
    if (decimals == 2) {
        const unsigned hundredths = static_cast<unsigned>(whole % 100);
        whole /= 100;
        *--p = static_cast<char>('0' + hundredths % 10);
        *--p = static_cast<char>('0' + hundredths / 10);
        *--p = '.';
    }
    do {
        *--p = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    if (std::signbit(value)) *--p = '-';
    out.append(p, end);
    return true;
}

}  // namespace

void AppendFixed(std::string& out, double value, int decimals) {
    if (AppendSmallFixed(out, value, decimals)) return;
    // to_chars with a precision is specified to match printf in the C locale.
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (result.ec == std::errc()) {
        out.append(buf, result.ptr);
        return;
    }
    // Too long for the buffer (|value| near the top of double's range).
    const int n = std::snprintf(nullptr, 0, "%.*f", decimals, value);
    if (n <= 0) return;
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(&big[0], big.size(), "%.*f", decimals, value);
    big.resize(static_cast<std::size_t>(n));
    out += big;
}

void AppendInteger(std::string& out, long long value) {
    char buf[24];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, result.ptr);
}

std::string FixedText(double value, int decimals) {
    std::string text;
    AppendFixed(text, value, decimals);
    return text;
}

}  // namespace lexaro
