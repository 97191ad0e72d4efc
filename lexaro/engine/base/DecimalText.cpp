#include "base/DecimalText.h"

#include <charconv>
#include <cstdio>

namespace lexaro {

void AppendFixed(std::string& out, double value, int decimals) {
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
