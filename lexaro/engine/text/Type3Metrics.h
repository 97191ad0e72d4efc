#pragma once

class GfxFont;

namespace lexaro {

// What a Type 3 font's glyphs measure on the page. Its glyph space is its
// own (a Metafont-style font is set at 0.1 pt with glyphs a hundred times as
// large), so the nominal size says little: the size is scaled by its glyph
// advances, and the ascent and descent come from its box through the font
// matrix, in units of that size.
struct Type3Metrics {
    double sizeFactor = 1;  // the glyphs' size over the nominal size
    double ascent = 0;      // in units of the scaled size
    double descent = 0;
};

// The metrics of a Type 3 font (font.getType() == fontType3). A box of no
// height, or one far outside a glyph's usual extent, gives the usual ascent
// and descent instead: it must not stretch lines over the page.
Type3Metrics MeasureType3(const GfxFont& font);

}  // namespace lexaro
