#pragma once

#include "docx/RunStyle.h"
#include "text/CharRecord.h"

namespace lexaro {

// A glyph's run style. The size is rounded to whole half-points; the
// horizontal scaling then makes up the difference, so that the text keeps
// the width it has on the page (10.9 pt becomes 11 pt at 99 %). Without
// sizeScaled the scaling is the PDF's own only, for runs whose spacing makes
// up their width (readers scale a rounded size less exactly than they space).
RunStyle GlyphRunStyle(const CharRecord& c, bool sizeScaled = true);
// The same, written over s (which keeps its strings' storage).
void SetGlyphRunStyle(RunStyle& s, const CharRecord& c, bool sizeScaled = true);
// True when a and b hold the same inputs of GlyphRunStyle, bit for bit, so
// that their styles are equal (neighbouring glyphs mostly do).
bool SameRunStyleInputs(const CharRecord& a, const CharRecord& b);
// The w:w percent of GlyphRunStyle(c, sizeScaled).
int GlyphScalePercent(const CharRecord& c, int halfPoints, bool sizeScaled);

// A glyph's character spacing in twentieths of a point, before rounding.
double GlyphSpacingTwips(const CharRecord& c);

}  // namespace lexaro
