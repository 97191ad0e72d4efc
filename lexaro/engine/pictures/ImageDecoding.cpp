#include "pictures/ImageDecoding.h"
#include "base/ColourByte.h"

#include <GfxState.h>
#include <Stream.h>

#include <cstdio>
#include <vector>

namespace lexaro {

namespace {

std::uint32_t PixelOf(const GfxRGB& rgb) { return PackRgb(ColourByte(rgb.r), ColourByte(rgb.g), ColourByte(rgb.b)); }

}  // namespace

bool CopyJpegData(Stream* str, const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    Stream* raw = str->getNextStream();
    raw->reset();
    std::vector<unsigned char> buf(1 << 16);
    for (;;) {
        const int n = raw->doGetChars(static_cast<int>(buf.size()), buf.data());
        if (n <= 0) break;
        if (std::fwrite(buf.data(), 1, static_cast<size_t>(n), f) != static_cast<size_t>(n)) break;
    }
    raw->close();
    std::fclose(f);
    return true;
}

SurfacePtr DecodeBilevel(Stream* str, int width, int height, std::uint32_t clearPixel, std::uint32_t setPixel) {
    SurfacePtr out = NewSurface(CAIRO_FORMAT_RGB24, width, height);
    if (!out) return nullptr;
    const int rowBytes = (width + 7) / 8;
    std::vector<unsigned char> row(static_cast<size_t>(rowBytes));
    str->reset();
    for (int y = 0; y < height; ++y) {
        const int got = str->doGetChars(rowBytes, row.data());
        std::fill(row.begin() + std::max(got, 0), row.end(), 0);
        std::uint32_t* dst = SurfaceRow(out.get(), y);
        for (int x = 0; x < width; ++x) dst[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? setPixel : clearPixel;
    }
    str->close();
    cairo_surface_mark_dirty(out.get());
    return out;
}

SurfacePtr DecodeThroughColourMap(Stream* str, int width, int height, GfxImageColorMap* colorMap) {
    SurfacePtr out = NewSurface(CAIRO_FORMAT_RGB24, width, height);
    if (!out) return nullptr;
    const int comps = colorMap->getNumPixelComps();
    ImageStream image(str, width, comps, colorMap->getBits());
    image.reset();
    for (int y = 0; y < height; ++y) {
        std::uint32_t* dst = SurfaceRow(out.get(), y);
        const unsigned char* line = image.getLine();
        if (!line) {
            std::fill(dst, dst + width, PackRgb(0, 0, 0));
            continue;
        }
        for (int x = 0; x < width; ++x) {
            GfxRGB rgb;
            colorMap->getRGB(line + static_cast<size_t>(x) * comps, &rgb);
            dst[x] = PixelOf(rgb);
        }
    }
    image.close();
    cairo_surface_mark_dirty(out.get());
    return out;
}

std::uint32_t PixelOfSample(GfxImageColorMap* colorMap, unsigned char sample) {
    GfxRGB rgb;
    colorMap->getRGB(&sample, &rgb);
    return PixelOf(rgb);
}

}  // namespace lexaro
