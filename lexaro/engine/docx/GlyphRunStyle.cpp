#include "docx/GlyphRunStyle.h"

#include <algorithm>

#include "docx/Measures.h"

namespace lexaro {

namespace {

// w:w accepts 1 to 600 percent.
constexpr int kMinScalePercent = 1;
constexpr int kMaxScalePercent = 600;

}  // namespace

double GlyphSpacingTwips(const CharRecord& c) { return c.charSpacing * 20; }

RunStyle GlyphRunStyle(const CharRecord& c, bool sizeScaled) {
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
    const double sizeRatio = sizeScaled && c.fontSize > 0 ? c.fontSize * 2 / s.halfPoints : 1.0;
    s.scalePercent = std::min(std::max(ToPercent(scaling * sizeRatio), kMinScalePercent), kMaxScalePercent);
    if (c.raised) s.raiseHalfPoints = ToHalfPoints(c.raise);
    // Invisible text stays searchable but hidden, so it does not paint over the page.
    s.vanish = c.invisible;
    return s;
}

}  // namespace lexaro
