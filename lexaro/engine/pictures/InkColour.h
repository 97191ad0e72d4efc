#pragma once

#include <array>

#include "text/RecognisedPage.h"

namespace lexaro {

// RGB pixels, three bytes a pixel, rows top-down.
struct RgbView {
    const unsigned char* data = nullptr;
    int width = 0;
    int height = 0;
    int rowSize = 0;  // bytes from one row to the next
};

// The colour of the ink in an area of a scan (a recognised word): the mean
// colour of the cores of its strokes, away from their edges, where paper
// shows through. A near-neutral dark colour is black (scanners print black
// as a dark grey); an area with no clear ink gives black.
std::array<unsigned char, 3> InkColour(const RgbView& picture, const PixelBox& area);

}  // namespace lexaro
