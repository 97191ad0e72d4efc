#pragma once

#include <cmath>

namespace lexaro {

// The length of (dx, dy), as std::hypot gives it. Along an upright baseline
// dy is zero, and then the length is |dx| exactly: no library call for the
// glyphs of ordinary text.
inline double VectorLength(double dx, double dy) {
    if (dy == 0 && std::isfinite(dx)) return std::fabs(dx);
    return std::hypot(dx, dy);
}

}  // namespace lexaro
