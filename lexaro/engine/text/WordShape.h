#pragma once

#include <vector>

#include "text/RecognisedPage.h"

namespace lexaro {

// A 1-bit picture of the upright page as the recogniser saw it: one byte a
// pixel, non-zero for ink.
struct InkMask {
    std::vector<unsigned char> ink;
    int width = 0;
    int height = 0;

    bool at(int x, int y) const { return ink[static_cast<std::size_t>(y) * width + x] != 0; }
};

// The width of a word's upright strokes: the median length of the ink runs
// across the middle of its x-height band (where stems are crossed, not bars
// or serifs). 0 when the word has too few strokes to tell.
double StemWidth(const InkMask& mask, const PixelBox& word, double baseline, double xHeight);

// Heavy strokes for the x-height: a bold face.
bool LooksBold(double stemWidth, double xHeight);

// How thin a line's horizontal strokes are against its vertical ones: the
// lower quartile of vertical ink runs over that of horizontal runs. Faces
// with serifs (of the common book kind) have hairline bars and hairline
// serifs (well under 1); sans faces have strokes of one weight (about 1).
// 0 when the line holds too few runs to tell.
double StrokeContrast(const InkMask& mask, const PixelBox& line);

// A face with serifs, by its stroke contrast; a line that cannot be told
// keeps serifs.
bool LooksSerif(double strokeContrast);

}  // namespace lexaro
