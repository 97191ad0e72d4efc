#pragma once

#include <string>
#include <vector>

namespace lexaro {

// The VML dash style nearest to a dash pattern given in line widths (on,
// off, on, ...; an odd count repeats): readers take none but the named
// styles ("dash", "longdashdot", ...), whose lengths are line widths too.
// Empty for a pattern that draws a solid line.
std::string DashPreset(const std::vector<double>& widths);

}  // namespace lexaro
