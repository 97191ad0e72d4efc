#include "docx/GlyphRunStyle.h"

#include <algorithm>
#include <cstring>

#include "docx/Measures.h"

namespace lexaro {

namespace {

// w:w accepts 1 to 600 percent.
constexpr int kMinScalePercent = 1;
constexpr int kMaxScalePercent = 600;

}  // namespace

double GlyphSpacingTwips(const CharRecord& c) { return c.charSpacing * 20; }

namespace {

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

bool SameRunStyleInputs(const CharRecord& a, const CharRecord& b) {
    return SameBits(a.fontSize, b.fontSize) && SameBits(a.charSpacing, b.charSpacing) &&
           SameBits(a.horizScaling, b.horizScaling) && a.raised == b.raised && (!a.raised || SameBits(a.raise, b.raise)) &&
           a.red == b.red && a.green == b.green && a.blue == b.blue && a.bold == b.bold && a.italic == b.italic &&
           a.invisible == b.invisible && a.fontName == b.fontName;
}

int GlyphScalePercent(const CharRecord& c, int halfPoints, bool sizeScaled) {
    const double scaling = c.horizScaling > 0 ? c.horizScaling : 1.0;
    const double sizeRatio = sizeScaled && c.fontSize > 0 ? c.fontSize * 2 / halfPoints : 1.0;
    return std::min(std::max(ToPercent(scaling * sizeRatio), kMinScalePercent), kMaxScalePercent);
}

RunStyle GlyphRunStyle(const CharRecord& c, bool sizeScaled) {
    RunStyle s;
    SetGlyphRunStyle(s, c, sizeScaled);
    return s;
}

void SetGlyphRunStyle(RunStyle& s, const CharRecord& c, bool sizeScaled) {
    // The font name is copied into the string s had: names longer than a
    // string holds in place (most embedded fonts' families) would otherwise
    // cost an allocation per glyph.
    std::string font = std::move(s.font);
    s = RunStyle();
    font = c.fontName;
    s.font = std::move(font);
    s.halfPoints = std::max(ToHalfPoints(c.fontSize), 1);
    s.red = c.red;
    s.green = c.green;
    s.blue = c.blue;
    s.bold = c.bold;
    s.italic = c.italic;
    s.spacingTwips = RoundToInt(GlyphSpacingTwips(c));
    s.scalePercent = GlyphScalePercent(c, s.halfPoints, sizeScaled);
    if (c.raised) s.raiseHalfPoints = ToHalfPoints(c.raise);
    // Invisible text stays searchable but hidden, so it does not paint over the page.
    s.vanish = c.invisible;
}

}  // namespace lexaro
