#include "docx/GlyphRunStyle.h"

#include <algorithm>
#include <cmath>

#include "docx/Measures.h"

namespace lexaro {

namespace {

// w:w accepts 1 to 600 percent.
constexpr int kMinScalePercent = 1;
constexpr int kMaxScalePercent = 600;

}  // namespace

double GlyphSpacingTwips(const CharRecord& c) { return c.charSpacing * 200; }

RunStyle GlyphRunStyle(const CharRecord& c) {
    RunStyle s;
    s.font = c.fontName;
    s.halfPoints = std::max(ToHalfPoints(c.fontSize), 1);
    s.red = c.red;
    s.green = c.green;
    s.blue = c.blue;
    s.bold = c.bold;
    s.italic = c.italic;
    s.spacingTwips = RoundToInt(GlyphSpacingTwips(c));
    const double scaling = c.horizScaling > 0 ? c.horizScaling : 1.0;
    const double sizeRatio = c.fontSize > 0 ? c.fontSize * 2 / s.halfPoints : 1.0;
    s.scalePercent = std::min(std::max(ToPercent(scaling * sizeRatio), kMinScalePercent), kMaxScalePercent);
    if (c.raised) s.raiseHalfPoints = ToHalfPoints(c.raise);
    return s;
}

int GapSpacing::place(double wantedTwips, int previousTwips) {
    const double wanted = wantedTwips + carry_;
    const int spacing = std::fabs(wanted - previousTwips) <= kGapSnapTwips ? previousTwips : RoundToInt(wanted);
    carry_ = wanted - spacing;
    return spacing;
}

}  // namespace lexaro
