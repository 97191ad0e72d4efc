#pragma once

#include "pictures/CairoLibrary.h"

#include <cstdint>
#include <memory>
#include <string>

namespace lexaro {

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { Cairo().surface_destroy(s); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// An image surface, or null when Cairo cannot make one of that size or
// cannot be loaded.
SurfacePtr NewSurface(cairo_format_t format, int width, int height);
// Null when the file is not a PNG Cairo reads or Cairo cannot be loaded.
SurfacePtr LoadPng(const std::string& path);
bool SavePng(cairo_surface_t* surface, const std::string& path);

int SurfaceWidth(cairo_surface_t* s);
int SurfaceHeight(cairo_surface_t* s);
// A row of native-endian 0xAARRGGBB pixels (alpha premultiplied).
std::uint32_t* SurfaceRow(cairo_surface_t* s, int y);

inline std::uint32_t PackRgb(unsigned char r, unsigned char g, unsigned char b) {
    return 0xFF000000u | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b;
}

// 0.299 R + 0.587 G + 0.114 B of a pixel, truncated and capped at 255.
int Luminance(std::uint32_t pixel);

// The picture with the mask's luminance as its opacity; null when the sizes differ.
SurfacePtr MergeSoftMask(cairo_surface_t* picture, cairo_surface_t* mask);

// A width by height picture filled by repeating the tile from the top-left corner.
SurfacePtr RepeatTile(cairo_surface_t* tile, int width, int height);

}  // namespace lexaro
