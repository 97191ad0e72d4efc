#pragma once

#include <cstdint>
#include <string>

#include "pictures/CairoPictures.h"

class Stream;
class GfxImageColorMap;

namespace lexaro {

// A picture never gets more pixels than this, whatever its source holds.
constexpr double kMaxPicturePixels = 50.0e6;
// The resolution a placed picture needs at most, in dots per inch.
constexpr double kPictureDpi = 300.0;
// A fully transparent pixel.
constexpr std::uint32_t kClearPixel = 0;

struct PixelSize {
    int width = 0;
    int height = 0;
};

// The source size, scaled down to within kMaxPicturePixels.
PixelSize CappedSize(int width, int height);

// The size to decode a width x height picture placed at placedWidth x
// placedHeight points: no more than its own, than kPictureDpi needs, or than
// kMaxPicturePixels.
PixelSize DecodeSize(int width, int height, double placedWidth, double placedHeight);

// Copies the JPEG data stored in the PDF, before decoding, into path.
// False when the file cannot be created.
bool CopyJpegData(Stream* str, const std::string& path);

// A 1-bit picture from the stream's bytes, rows of (width + 7) / 8 bytes,
// most significant bit first, at the given size. The pixels are premultiplied
// 0xAARRGGBB; the picture has transparency when one of them is not opaque.
SurfacePtr DecodeBilevel(Stream* str, int width, int height, PixelSize size, std::uint32_t clearPixel,
                         std::uint32_t setPixel);

// Any picture through the colour map at the given size; a row the stream
// cannot deliver is black.
SurfacePtr DecodeThroughColourMap(Stream* str, int width, int height, PixelSize size, GfxImageColorMap* colorMap);

// The colour map's colour of a sample, as a pixel.
std::uint32_t PixelOfSample(GfxImageColorMap* colorMap, unsigned char sample);

}  // namespace lexaro
