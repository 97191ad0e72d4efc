#include "text/Type3Metrics.h"

#include <GfxFont.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "text/CollectorTunables.h"

namespace lexaro {

namespace {

// The scale of the glyph advances against a usual font's: an "m", else a
// letter, else the median advance of the font (a font with no Latin glyph
// names, Arabic or symbols, measured by its typical glyph, not its first).
double AdvanceFactor(const Gfx8BitFont& font) {
    int mCode = -1, letterCode = -1;
    std::vector<double> advances;
    for (int code = 0; code < 256; ++code) {
        const double w = font.getWidth(static_cast<unsigned char>(code));
        if (w > 0) advances.push_back(w);
        const char* name = font.getCharName(code);
        if (!name || w <= 0) continue;
        if (mCode < 0 && std::strcmp(name, "m") == 0) mCode = code;
        if (letterCode < 0 && name[0] && !name[1] &&
            ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
            letterCode = code;
    }
    if (mCode >= 0) return font.getWidth(static_cast<unsigned char>(mCode)) / kType3MWidth;
    if (letterCode >= 0) return font.getWidth(static_cast<unsigned char>(letterCode)) / kType3LetterWidth;
    if (advances.empty()) return 1;
    const auto middle = advances.begin() + static_cast<std::ptrdiff_t>(advances.size() / 2);
    std::nth_element(advances.begin(), middle, advances.end());
    return *middle / kType3LetterWidth;
}

}  // namespace

Type3Metrics MeasureType3(const GfxFont& font) {
    Type3Metrics m;
    const double* fm = font.getFontMatrix();
    m.sizeFactor = AdvanceFactor(static_cast<const Gfx8BitFont&>(font));
    if (fm[0] != 0) m.sizeFactor *= std::fabs(fm[3] / fm[0]);
    if (!(m.sizeFactor > 0) || !std::isfinite(m.sizeFactor)) m.sizeFactor = 1;

    // The box's top and bottom in text space, then in units of the scaled size.
    const double* box = font.getFontBBox();
    const double top = std::max(box[1] * fm[3], box[3] * fm[3]) / m.sizeFactor;
    const double bottom = std::min(box[1] * fm[3], box[3] * fm[3]) / m.sizeFactor;
    const bool usable = top > bottom && top > 0 && top <= kType3MostAscent && bottom >= -kType3MostDescent;
    m.ascent = usable ? top : kDefaultAscent;
    m.descent = usable ? std::min(bottom, 0.0) : kDefaultDescent;
    return m;
}

}  // namespace lexaro
