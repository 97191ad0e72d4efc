#include "text/RecognisedPage.h"

namespace lexaro {

std::size_t RecognisedPage::wordCount() const {
    std::size_t n = 0;
    for (const RecognisedLine& line : lines) n += line.words.size();
    return n;
}

double RecognisedPage::meanConfidence() const {
    double sum = 0;
    std::size_t n = 0;
    for (const RecognisedLine& line : lines)
        for (const RecognisedWord& word : line.words) {
            sum += word.confidence;
            ++n;
        }
    return n == 0 ? 0 : sum / static_cast<double>(n);
}

AffineMap Compose(const AffineMap& f, const AffineMap& g) {
    // g(f(p))
    return {g[0] * f[0] + g[2] * f[1],        g[1] * f[0] + g[3] * f[1],
            g[0] * f[2] + g[2] * f[3],        g[1] * f[2] + g[3] * f[3],
            g[0] * f[4] + g[2] * f[5] + g[4], g[1] * f[4] + g[3] * f[5] + g[5]};
}

}  // namespace lexaro
