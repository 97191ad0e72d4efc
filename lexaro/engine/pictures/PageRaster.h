#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "pictures/InkColour.h"
#include "text/PageRecognizer.h"
#include "text/RecognisedPage.h"

class PDFDoc;
class SplashBitmap;

namespace lexaro {

// A page drawn into RGB pixels by Poppler's own rasteriser, for the
// recogniser: the picture as the reader sees it, whatever its colour space,
// masks and number of pieces, at the resolution asked for.
class PageRaster {
public:
    PageRaster();
    ~PageRaster();
    PageRaster(const PageRaster&) = delete;
    PageRaster& operator=(const PageRaster&) = delete;

    // Draws the page as the page pass sees it (crop box, page rotation) at
    // dpi; false when it could not be drawn or stop says so.
    bool render(PDFDoc& doc, int page, double dpi, const std::function<bool()>& stop);
    int width() const { return width_; }
    int height() const { return height_; }
    double dpi() const { return dpi_; }

    // The grey picture the recogniser reads (kept until the next render).
    GreyPicture grey();
    // The colour pixels, as drawn (kept until the next render).
    RgbView rgb() const;
    // The colour around an area of the raster: per channel, the median of a
    // ring of pixels just outside it. plain: most of the ring is near that
    // colour (a background, not a photo).
    std::array<unsigned char, 3> colourAround(const PixelBox& area, int margin, int ring, bool& plain) const;
    // Frees the pixels.
    void clear();

private:
    std::unique_ptr<SplashBitmap> bitmap_;
    std::vector<unsigned char> grey_;
    int width_ = 0, height_ = 0;
    double dpi_ = 0;
};

// The resolution to read a page of these points at: kRecognitionDpi, lower
// for pages too large for the pixel budget; 0 when that falls below the
// least resolution worth reading.
double RecognitionDpi(double pageWidth, double pageHeight);

}  // namespace lexaro
