#pragma once

#include <array>
#include <string>
#include <vector>

namespace lexaro {

// A box in pixels of the upright picture the recogniser read (origin
// top-left, y down).
struct PixelBox {
    double left = 0, top = 0, right = 0, bottom = 0;

    double width() const { return right - left; }
    double height() const { return bottom - top; }
};

// A 2-D affine map: x' = a x + c y + e, y' = b x + d y + f (Poppler's order).
using AffineMap = std::array<double, 6>;

struct RecognisedSymbol {
    std::string text;  // UTF-8
    PixelBox box;
};

struct RecognisedWord {
    std::vector<RecognisedSymbol> symbols;
    PixelBox box;
    double confidence = 0;  // 0 to 100
    bool bold = false;      // heavy strokes (the recogniser's word, else measured)
    bool italic = false;    // only where the recogniser says so
    bool serif = true;      // a face with serifs (the recogniser's word, else by stroke contrast)
    bool fontKnown = false;  // bold, italic and serif come from the recogniser
    unsigned char red = 0, green = 0, blue = 0;  // the colour of its ink
};

struct RecognisedLine {
    std::vector<RecognisedWord> words;
    PixelBox box;
    double baseline = 0;  // y of the baseline at the line's middle
    double xHeight = 0;   // pixels
    double ascender = 0;  // pixels above the x-height the ascenders reach
    double descender = 0; // pixels below the baseline (positive)
};

// What the recogniser read on one page picture.
struct RecognisedPage {
    std::vector<RecognisedLine> lines;
    // The upright picture's pixels to those of the picture given: the
    // orientation and skew the recogniser took out.
    AffineMap uprightToSource{1, 0, 0, 1, 0, 0};
    int orientation = 0;    // degrees clockwise the text was turned on the picture: 0, 90, 180, 270
    double skew = 0;        // degrees the picture was turned to straighten the lines
    double dpi = 0;         // resolution of the picture

    std::size_t wordCount() const;
    double meanConfidence() const;  // over the words, 0 when none
};

// p' = m(p)
inline void MapPoint(const AffineMap& m, double x, double y, double& outX, double& outY) {
    outX = m[0] * x + m[2] * y + m[4];
    outY = m[1] * x + m[3] * y + m[5];
}

// first, then second
AffineMap Compose(const AffineMap& first, const AffineMap& second);

}  // namespace lexaro
