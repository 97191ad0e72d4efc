#include "docx/LineStack.h"

#include <algorithm>

namespace lexaro {

namespace {

// twips: the least exact line height written (a point).
constexpr int kLeastLineTwips = 20;

}  // namespace

int ReaderAscentTwips(int lineTwips) { return lineTwips * 4 / 5; }

LineSpacing LineStack::place(int baselineTwips, int heightTwips, int nextBaselineTwips) {
    int height = heightTwips;
    if (nextBaselineTwips != kNoNextLine && nextBaselineTwips > baselineTwips)
        height = std::min(height, nextBaselineTwips - baselineTwips);
    // The room between the previous line's end and this baseline holds the
    // reader's ascent; below the baseline, the room left to the limit holds
    // the rest (a fifth of the height).
    // A line that cannot land (it shares or reverses the previous line's
    // baseline, or lies below the limit) takes the least room, so the lines
    // after it still land.
    const int above = baselineTwips - bottom_;
    const int below = limit_ - baselineTwips;
    if (above <= 0 || below <= 0) height = kLeastLineTwips;
    if (above > 0) height = std::min(height, above + above / 4);
    if (below > 0) height = std::min(height, below * 5);
    height = std::max(height, kLeastLineTwips);

    LineSpacing spacing;
    spacing.lineTwips = height;
    int space = std::max(baselineTwips - bottom_ - ReaderAscentTwips(height), 0);
    // Text below the page's room ends at the limit.
    if (bottom_ + space + height > limit_) space = std::max(0, std::min(space, limit_ - bottom_ - height));
    spacing.beforeTwips = std::min(space, kMostBeforeTwips);
    spacing.gapTwips = space - spacing.beforeTwips;
    bottom_ += space + height;
    return spacing;
}

void LineStack::skip(int twips) { bottom_ += std::max(twips, 0); }

}  // namespace lexaro
