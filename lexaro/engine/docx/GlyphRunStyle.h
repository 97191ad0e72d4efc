#pragma once

#include "docx/RunStyle.h"
#include "text/CharRecord.h"

namespace lexaro {

// A glyph's run style. The size is rounded to whole half-points; the
// horizontal scaling then makes up the difference, so that the text keeps
// the width it has on the page (10.9 pt becomes 11 pt at 99 %).
RunStyle GlyphRunStyle(const CharRecord& c);

// A glyph's character spacing in twentieths of a point, before rounding.
double GlyphSpacingTwips(const CharRecord& c);

// Gap spaces on one line: a space whose spacing is within kGapSnapTwips of
// the glyph before it takes that glyph's spacing, so that it joins its run;
// what it leaves out is carried to the next space, so no word lands further
// than kGapSnapTwips from its place. Reset at the start of a line and at tabs.
class GapSpacing {
public:
    // twentieths of a point: the most a word may sit away from its place so
    // that its space can share the run of the word before.
    static constexpr double kGapSnapTwips = 10;

    // The spacing for a space glyph of wantedTwips after a glyph of previousTwips.
    int place(double wantedTwips, int previousTwips);
    void reset() { carry_ = 0; }

private:
    double carry_ = 0;
};

}  // namespace lexaro
