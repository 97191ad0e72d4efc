#include "docx/LineStack.h"

#include <algorithm>
#include <cstdint>

namespace lexaro {

namespace {

// twips: the least exact line height written (a point).
constexpr std::int64_t kLeastLineTwips = 20;

}  // namespace

int ReaderAscentTwips(int lineTwips) { return lineTwips * 4 / 5; }

LineSpacing LineStack::place(int baselineTwips, int heightTwips, int nextBaselineTwips) {
    // 64-bit arithmetic: a PDF's coordinates reach the whole range of int.
    const std::int64_t baseline = baselineTwips;
    const std::int64_t bottom = bottom_;
    const std::int64_t limit = limit_;
    std::int64_t height = std::max<std::int64_t>(heightTwips, 0);
    if (nextBaselineTwips != kNoNextLine && nextBaselineTwips > baselineTwips)
        height = std::min(height, std::int64_t{nextBaselineTwips} - baseline);
    // The room between the previous line's end and this baseline holds the
    // reader's ascent; below the baseline, the room left to the limit holds
    // the rest (a fifth of the height). A line that cannot land (it shares or
    // reverses the previous line's baseline, or lies below the limit) takes
    // the least room, so the lines after it still land.
    const std::int64_t above = baseline - bottom;
    const std::int64_t below = limit - baseline;
    if (above <= 0 || below <= 0) height = kLeastLineTwips;
    if (above > 0) height = std::min(height, above + above / 4);
    if (below > 0) height = std::min(height, below * 5);
    height = std::max(height, kLeastLineTwips);

    std::int64_t space = std::max<std::int64_t>(baseline - bottom - ReaderAscentTwips(static_cast<int>(height)), 0);
    // Text below the page's room ends at the limit.
    if (bottom + space + height > limit) space = std::max<std::int64_t>(0, std::min(space, limit - bottom - height));

    LineSpacing spacing;
    spacing.lineTwips = static_cast<int>(height);
    spacing.beforeTwips = static_cast<int>(std::min<std::int64_t>(space, kMostBeforeTwips));
    spacing.gapTwips = static_cast<int>(space - spacing.beforeTwips);
    bottom_ = static_cast<int>(std::min<std::int64_t>(bottom + space + height, INT32_MAX));
    return spacing;
}

void LineStack::skip(int twips) {
    bottom_ = static_cast<int>(std::min<std::int64_t>(std::int64_t{bottom_} + std::max(twips, 0), INT32_MAX));
}

}  // namespace lexaro
