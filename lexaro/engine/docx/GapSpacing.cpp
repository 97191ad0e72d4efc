#include "docx/GapSpacing.h"

#include <cmath>

#include "docx/Measures.h"

namespace lexaro {

int GapSpacing::place(double wantedTwips, int previousTwips) {
    const double wanted = wantedTwips + carry_;
    const int spacing = std::fabs(wanted - previousTwips) <= kGapSnapTwips ? previousTwips : RoundToInt(wanted);
    carry_ = wanted - spacing;
    return spacing;
}

}  // namespace lexaro
