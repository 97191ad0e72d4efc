#pragma once

#include <cstdint>
#include <string>

#include "pictures/CairoPictures.h"

class Stream;
class GfxImageColorMap;

namespace lexaro {

// Copies the JPEG data stored in the PDF, before decoding, into path.
// False when the file cannot be created.
bool CopyJpegData(Stream* str, const std::string& path);

// A 1-bit picture from the stream's bytes, rows of (width + 7) / 8 bytes,
// most significant bit first.
SurfacePtr DecodeBilevel(Stream* str, int width, int height, std::uint32_t clearPixel, std::uint32_t setPixel);

// Any picture through the colour map; a row the stream cannot deliver is black.
SurfacePtr DecodeThroughColourMap(Stream* str, int width, int height, GfxImageColorMap* colorMap);

// The colour map's colour of a sample, as a pixel.
std::uint32_t PixelOfSample(GfxImageColorMap* colorMap, unsigned char sample);

}  // namespace lexaro
