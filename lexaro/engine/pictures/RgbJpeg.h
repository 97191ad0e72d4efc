#pragma once

#include <string>

#include "pictures/CairoPictures.h"

namespace lexaro {

// libjpeg quality of the JPEGs written from decoded pixels (CMYK JPEGs, which
// readers show unreliably, inverted samples above all), 4:2:0. Measured on a noisy photograph-like
// CMYK JPEG (2400 x 1800, 1.83 MB in the PDF) decoded at 2084 x 1563, against
// the decoded pixels: quality 80 writes 265 KB at 40.3 dB PSNR, 85 348 KB at
// 40.9 dB, 90 497 KB at 41.8 dB, 95 823 KB at 43.7 dB; the PNG was 4.2 MB.
// 90 stays faithful at about a quarter of the PDF's bytes.
constexpr int kRgbJpegQuality = 90;

// Writes an opaque picture (RGB24) as a baseline RGB JPEG (YCbCr, 4:2:0).
// False when the picture is missing or has transparency, or when the file
// cannot be written.
bool SaveRgbJpeg(cairo_surface_t* surface, const std::string& path, int quality = kRgbJpegQuality);

}  // namespace lexaro
