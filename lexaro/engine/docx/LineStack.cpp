#include "docx/LineStack.h"

#include <algorithm>

namespace lexaro {

namespace {

// twips: the least exact line height written (a point).
constexpr int kLeastLineTwips = 20;
// twips: the most space before the schema allows.
constexpr int kMostBeforeTwips = 31680;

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
    spacing.beforeTwips = std::clamp(baselineTwips - bottom_ - ReaderAscentTwips(height), 0, kMostBeforeTwips);
    // Text below the page's room ends at the limit.
    if (bottom_ + spacing.beforeTwips + height > limit_)
        spacing.beforeTwips = std::max(0, std::min(spacing.beforeTwips, limit_ - bottom_ - height));
    bottom_ += spacing.beforeTwips + height;
    return spacing;
}

void LineStack::skip(int twips) { bottom_ += std::max(twips, 0); }

}  // namespace lexaro
