#pragma once

#include <string>

#include "pictures/CairoPictures.h"

namespace lexaro {

// zlib level of gray pictures. Measured on a 300 dpi page scan (2550 x 3300)
// through zlib without a row filter: level 4 writes 394 KB in 50 ms where 6
// writes 371 KB in 84 ms and 1 writes 479 KB in 25 ms; with scanner noise
// all levels land within 3 % of each other and 4 takes 349 ms to 6's 468 ms.
constexpr int kGrayPngLevel = 4;

// True when every pixel of an opaque picture (RGB24) is a shade of gray.
bool IsGraySurface(cairo_surface_t* surface);

// Writes an opaque gray picture (RGB24, every pixel R = G = B) as an 8-bit
// gray PNG: a third of the bytes of an RGB one to compress and to store.
// Rows go unfiltered: on page scans no filter made the data smaller (clean
// or noisy), and none costs nothing. False when the file cannot be written.
bool SaveGrayPng(cairo_surface_t* surface, const std::string& path, int level = kGrayPngLevel);

}  // namespace lexaro
