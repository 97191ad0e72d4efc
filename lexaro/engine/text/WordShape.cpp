#include "text/WordShape.h"

#include <algorithm>
#include <cmath>

#include "text/OcrTunables.h"

namespace lexaro {

namespace {

struct Span {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
    bool empty() const { return right <= left || bottom <= top; }
};

Span Clip(const InkMask& mask, double left, double top, double right, double bottom) {
    Span s;
    s.left = std::max(0, static_cast<int>(std::floor(left)));
    s.top = std::max(0, static_cast<int>(std::floor(top)));
    s.right = std::min(mask.width, static_cast<int>(std::ceil(right)));
    s.bottom = std::min(mask.height, static_cast<int>(std::ceil(bottom)));
    return s;
}

// Lengths of the ink runs along the rows (across) or the columns (down) of
// a span. A run cut by the span's edge is not a stroke's width and is left
// out.
std::vector<int> InkRuns(const InkMask& mask, const Span& s, bool across) {
    std::vector<int> runs;
    const int lines = across ? s.bottom - s.top : s.right - s.left;
    const int length = across ? s.right - s.left : s.bottom - s.top;
    for (int i = 0; i < lines; ++i) {
        int run = 0;
        bool cut = true;  // the run started at the edge
        for (int j = 0; j < length; ++j) {
            const bool ink = across ? mask.at(s.left + j, s.top + i) : mask.at(s.left + i, s.top + j);
            if (ink) {
                ++run;
                continue;
            }
            if (run > 0 && !cut) runs.push_back(run);
            run = 0;
            cut = false;
        }
    }
    return runs;
}

// The mean of the values between two quantiles: steadier than one quantile
// of small whole numbers.
double BandMean(std::vector<int> values, double from, double to) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t last = values.size() - 1;
    const std::size_t a = static_cast<std::size_t>(from * last), b = static_cast<std::size_t>(to * last);
    double sum = 0;
    for (std::size_t i = a; i <= b; ++i) sum += values[i];
    return sum / static_cast<double>(b - a + 1);
}

double Quantile(std::vector<int> values, double q) {
    if (values.empty()) return 0;
    auto at = values.begin() + static_cast<std::ptrdiff_t>(q * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

}  // namespace

double StemWidth(const InkMask& mask, const PixelBox& word, double baseline, double xHeight) {
    if (xHeight <= 0 || mask.ink.empty()) return 0;
    // The middle half of the x-height band: stems of every lower-case letter
    // cross it, bars and serifs do not.
    const Span band = Clip(mask, word.left - 1, baseline - 0.75 * xHeight, word.right + 1, baseline - 0.25 * xHeight);
    if (band.empty()) return 0;
    const std::vector<int> runs = InkRuns(mask, band, true);
    // Runs a row: the strokes the word's letters cross.
    if (static_cast<double>(runs.size()) / (band.bottom - band.top) < kMinStemCrossings) return 0;
    return Quantile(runs, 0.5);
}

bool LooksBold(double stemWidth, double xHeight) {
    return stemWidth > 0 && xHeight > 0 && stemWidth / xHeight >= kBoldStemPerXHeight;
}

double StrokeContrast(const InkMask& mask, const PixelBox& line) {
    if (mask.ink.empty()) return 0;
    const Span s = Clip(mask, line.left - 1, line.top - 1, line.right + 1, line.bottom + 1);
    if (s.empty()) return 0;
    const std::vector<int> across = InkRuns(mask, s, true);
    const std::vector<int> down = InkRuns(mask, s, false);
    if (static_cast<int>(std::min(across.size(), down.size())) < kMinContrastRuns) return 0;
    const double wide = BandMean(across, kContrastFromQuantile, kContrastToQuantile);
    return wide > 0 ? BandMean(down, kContrastFromQuantile, kContrastToQuantile) / wide : 0;
}

bool LooksSerif(double strokeContrast) { return strokeContrast <= 0 || strokeContrast < kSerifStrokeContrast; }

}  // namespace lexaro
