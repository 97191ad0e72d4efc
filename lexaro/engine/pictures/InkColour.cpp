#include "pictures/InkColour.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "text/OcrTunables.h"

namespace lexaro {

namespace {

int Luma(const unsigned char* p) { return (306 * p[0] + 601 * p[1] + 117 * p[2] + 512) >> 10; }

const unsigned char* PixelAt(const RgbView& v, int x, int y) {
    return v.data + static_cast<std::ptrdiff_t>(y) * v.rowSize + 3 * static_cast<std::ptrdiff_t>(x);
}

bool NearBlack(const std::array<double, 3>& c) {
    const double high = std::max({c[0], c[1], c[2]}), low = std::min({c[0], c[1], c[2]});
    return high - low < kNeutralInkChroma && high < kBlackInkLevel;
}

}  // namespace

std::array<unsigned char, 3> InkColour(const RgbView& picture, const PixelBox& area) {
    const std::array<unsigned char, 3> black{0, 0, 0};
    if (!picture.data) return black;
    const int left = std::max(0, static_cast<int>(std::floor(area.left)));
    const int top = std::max(0, static_cast<int>(std::floor(area.top)));
    const int right = std::min(picture.width, static_cast<int>(std::ceil(area.right)));
    const int bottom = std::min(picture.height, static_cast<int>(std::ceil(area.bottom)));
    if (right <= left || bottom <= top) return black;
    std::vector<unsigned char> lumas;
    lumas.reserve(static_cast<std::size_t>(right - left) * (bottom - top));
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) lumas.push_back(static_cast<unsigned char>(Luma(PixelAt(picture, x, y))));
    // The paper: most of a word's box is background.
    auto paperAt = lumas.begin() + static_cast<std::ptrdiff_t>(kPaperQuantile * (lumas.size() - 1));
    std::nth_element(lumas.begin(), paperAt, lumas.end());
    const int paper = *paperAt;
    const int darkest = *std::min_element(lumas.begin(), lumas.end());
    if (paper - darkest < kMinInkContrast) return black;
    const int core = darkest + static_cast<int>(kInkCoreShare * (paper - darkest));
    std::array<double, 3> sum{0, 0, 0};
    std::size_t n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const unsigned char* p = PixelAt(picture, x, y);
            if (Luma(p) > core) continue;
            for (int c = 0; c < 3; ++c) sum[c] += p[c];
            ++n;
        }
    if (n == 0) return black;
    const std::array<double, 3> mean{sum[0] / n, sum[1] / n, sum[2] / n};
    if (NearBlack(mean)) return black;
    return {static_cast<unsigned char>(std::lround(mean[0])), static_cast<unsigned char>(std::lround(mean[1])),
            static_cast<unsigned char>(std::lround(mean[2]))};
}

}  // namespace lexaro
