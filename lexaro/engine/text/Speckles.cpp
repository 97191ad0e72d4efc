/*
 * Measures how much of a grey picture is lone pixels, by comparing each inner pixel with its eight
 * neighbours, and holds that share against a fixed limit.
 */
#include "text/Speckles.h"

#include <cstddef>

#include "text/OcrTunables.h"

namespace lexaro {

namespace {

bool DarkAt(const GreyPicture& p, int x, int y) {
    return p.pixels[static_cast<std::size_t>(y) * p.stride + x] < kSpeckleInkLevel;
}

// Of the eight neighbours, how many are dark.
int DarkNeighbours(const GreyPicture& p, int x, int y) {
    int n = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if ((dx != 0 || dy != 0) && DarkAt(p, x + dx, y + dy)) ++n;
    return n;
}

}  // namespace

double IsolatedPixelShare(const GreyPicture& picture) {
    // With a side under 3 there is no inner pixel to count, so the share is 0 and the division
    // below is not reached.
    if (!picture.pixels || picture.width < 3 || picture.height < 3) return 0;
    std::size_t alone = 0;
    for (int y = 1; y + 1 < picture.height; ++y)
        for (int x = 1; x + 1 < picture.width; ++x) {
            const bool dark = DarkAt(picture, x, y);
            const int neighbours = DarkNeighbours(picture, x, y);
            // One dark pixel in the middle of a light 5 by 5 picture gives 1 of 9 inner pixels,
            // about 0.11.
            if ((dark && neighbours == 0) || (!dark && neighbours == 8)) ++alone;
        }
    const double inner = static_cast<double>(picture.width - 2) * (picture.height - 2);
    return static_cast<double>(alone) / inner;
}

bool IsSpeckled(const GreyPicture& picture) { return IsolatedPixelShare(picture) >= kSpeckledShare; }

}  // namespace lexaro
