#pragma once

#include <string>

namespace lexaro {

// Numbers as decimal text without printf: the same characters as
// printf("%.*f", decimals, value) ("-0", "nan", "inf" included) and as
// printf("%lld", value), several times faster in the shape paths' hot loops.
void AppendFixed(std::string& out, double value, int decimals);
void AppendInteger(std::string& out, long long value);

std::string FixedText(double value, int decimals);

}  // namespace lexaro
