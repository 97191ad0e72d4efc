#include "pictures/ImageDecoding.h"
#include "base/ColourByte.h"
#include "pictures/FlateChain.h"

#include <GfxState.h>
#include <Stream.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace lexaro {

namespace {

// Samples taken per side of a picture pixel when the source is larger.
constexpr int kMaxSubsamples = 2;

std::uint32_t PixelOf(const GfxRGB& rgb) { return PackRgb(ColourByte(rgb.r), ColourByte(rgb.g), ColourByte(rgb.b)); }

int Clamp(int v, int lo, int hi) { return std::max(lo, std::min(hi, v)); }

// The source positions sampled for each picture position, sub per picture pixel.
std::vector<int> SamplePositions(int source, int picture, int sub) {
    std::vector<int> at(static_cast<std::size_t>(picture) * sub);
    for (int p = 0; p < picture; ++p)
        for (int k = 0; k < sub; ++k)
            at[static_cast<std::size_t>(p) * sub + k] = Clamp(
                static_cast<int>((p + (k + 0.5) / sub) * source / picture), 0, source - 1);
    return at;
}

// Reads the source rows in order, once each, and builds the picture from
// the averages of a few samples per pixel: memory stays at one source row
// and one picture, however large the source. nextRow() returns the next
// source row or null; pixelAt(row, x) its premultiplied pixel x.
template <class NextRow, class PixelAt>
SurfacePtr Resample(int width, int height, PixelSize size, bool alpha, NextRow&& nextRow, PixelAt&& pixelAt) {
    SurfacePtr out = NewSurface(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, size.width, size.height);
    if (!out) return nullptr;
    const int subX = Clamp(width / size.width, 1, kMaxSubsamples);
    const int subY = Clamp(height / size.height, 1, kMaxSubsamples);
    const std::vector<int> xs = SamplePositions(width, size.width, subX);
    const std::vector<int> ys = SamplePositions(height, size.height, subY);
    int current = -1;
    const unsigned char* row = nullptr;
    const auto rowAt = [&](int sy) {
        while (current < sy) {
            row = nextRow();
            ++current;
        }
        return row;
    };
    if (subX == 1 && subY == 1) {
        // One sample per pixel: the average is the sample itself.
        for (int y = 0; y < size.height; ++y) {
            const unsigned char* r = rowAt(ys[static_cast<std::size_t>(y)]);
            std::uint32_t* dst = SurfaceRow(out.get(), y);
            for (int x = 0; x < size.width; ++x) dst[x] = r ? pixelAt(r, xs[static_cast<std::size_t>(x)]) : PackRgb(0, 0, 0);
        }
        cairo_surface_mark_dirty(out.get());
        return out;
    }
    const std::uint32_t n = static_cast<std::uint32_t>(subX * subY);
    // n is 2 or 4: dividing by it is a shift.
    static_assert(kMaxSubsamples == 2, "the averages below divide by shifting");
    const int shift = n == 4 ? 2 : 1;
    std::vector<std::uint32_t> sums(static_cast<std::size_t>(size.width) * 4);
    for (int y = 0; y < size.height; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int j = 0; j < subY; ++j) {
            const unsigned char* r = rowAt(ys[static_cast<std::size_t>(y) * subY + j]);
            for (int x = 0; x < size.width; ++x)
                for (int i = 0; i < subX; ++i) {
                    const std::uint32_t p = r ? pixelAt(r, xs[static_cast<std::size_t>(x) * subX + i]) : PackRgb(0, 0, 0);
                    std::uint32_t* s = &sums[static_cast<std::size_t>(x) * 4];
                    s[0] += p >> 24;
                    s[1] += (p >> 16) & 0xFF;
                    s[2] += (p >> 8) & 0xFF;
                    s[3] += p & 0xFF;
                }
        }
        std::uint32_t* dst = SurfaceRow(out.get(), y);
        const std::uint32_t half = n / 2;
        for (int x = 0; x < size.width; ++x) {
            const std::uint32_t* s = &sums[static_cast<std::size_t>(x) * 4];
            dst[x] = ((s[0] + half) >> shift) << 24 | ((s[1] + half) >> shift) << 16 | ((s[2] + half) >> shift) << 8 |
                     ((s[3] + half) >> shift);
        }
    }
    cairo_surface_mark_dirty(out.get());
    return out;
}

}  // namespace

PixelSize CappedSize(int width, int height) {
    PixelSize size{std::max(width, 1), std::max(height, 1)};
    const double pixels = static_cast<double>(size.width) * size.height;
    if (pixels > kMaxPicturePixels) {
        const double f = std::sqrt(kMaxPicturePixels / pixels);
        size.width = std::max(1, static_cast<int>(size.width * f));
        size.height = std::max(1, static_cast<int>(size.height * f));
    }
    return size;
}

PixelSize DecodeSize(int width, int height, double placedWidth, double placedHeight) {
    const auto needed = [](int own, double points) {
        const double dots = std::ceil(points * kPictureDpi / 72.0);
        return dots >= 1 && dots < own ? static_cast<int>(dots) : own;
    };
    return CappedSize(needed(width, placedWidth), needed(height, placedHeight));
}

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

SurfacePtr DecodeBilevel(Stream* str, int width, int height, PixelSize size, std::uint32_t clearPixel,
                         std::uint32_t setPixel) {
    if (width < 1 || height < 1) return nullptr;
    const int rowBytes = (width + 7) / 8;
    std::vector<unsigned char> row(static_cast<size_t>(rowBytes));
    const bool alpha = (clearPixel >> 24) != 0xFF || (setPixel >> 24) != 0xFF;
    std::unique_ptr<FlateChain> flate = FlateChain::Open(str);
    if (!flate) str->reset();
    SurfacePtr out = Resample(
        width, height, size, alpha,
        [&]() -> const unsigned char* {
            const int got = flate ? flate->read(row.data(), rowBytes) : str->doGetChars(rowBytes, row.data());
            std::fill(row.begin() + std::max(got, 0), row.end(), 0);
            return row.data();
        },
        [&](const unsigned char* r, int x) { return (r[x >> 3] & (0x80 >> (x & 7))) ? setPixel : clearPixel; });
    if (!flate) str->close();
    return out;
}

namespace {

// The colour map's pixels looked up in tables made once per picture, where
// that gives what the map itself gives: a single component of up to eight
// bits (the pixel depends on that one byte), or DeviceRGB (each channel
// depends on its own component only). Otherwise the map is asked per pixel.
class PixelTables {
public:
    explicit PixelTables(GfxImageColorMap* colorMap) : colorMap_(colorMap), comps_(colorMap->getNumPixelComps()) {
        if (colorMap->getBits() > 8) return;
        if (comps_ == 1) {
            for (int v = 0; v < 256; ++v) single_[v] = PixelOfSample(colorMap, static_cast<unsigned char>(v));
            mode_ = Mode::Single;
        } else if (comps_ == 3 && colorMap->getColorSpace()->getMode() == csDeviceRGB) {
            for (int v = 0; v < 256; ++v) {
                const unsigned char sample[3] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v),
                                                 static_cast<unsigned char>(v)};
                GfxRGB rgb;
                colorMap->getRGB(sample, &rgb);
                red_[v] = ColourByte(rgb.r);
                green_[v] = ColourByte(rgb.g);
                blue_[v] = ColourByte(rgb.b);
            }
            mode_ = Mode::Channels;
        }
    }

    std::uint32_t pixelAt(const unsigned char* line, int x) const {
        const unsigned char* p = line + static_cast<size_t>(x) * comps_;
        switch (mode_) {
        case Mode::Single: return single_[p[0]];
        case Mode::Channels: return PackRgb(red_[p[0]], green_[p[1]], blue_[p[2]]);
        case Mode::PerPixel: break;
        }
        GfxRGB rgb;
        colorMap_->getRGB(p, &rgb);
        return PixelOf(rgb);
    }

private:
    enum class Mode { PerPixel, Single, Channels };
    GfxImageColorMap* colorMap_;
    int comps_;
    Mode mode_ = Mode::PerPixel;
    std::uint32_t single_[256] = {};
    unsigned char red_[256] = {}, green_[256] = {}, blue_[256] = {};
};

}  // namespace

SurfacePtr DecodeThroughColourMap(Stream* str, int width, int height, PixelSize size, GfxImageColorMap* colorMap) {
    if (width < 1 || height < 1) return nullptr;
    const int comps = colorMap->getNumPixelComps();
    const PixelTables tables(colorMap);
    const auto pixelAt = [&tables](const unsigned char* line, int x) { return tables.pixelAt(line, x); };
    // Eight-bit samples are the bytes themselves: large pictures are mostly
    // these, and read fastest straight from the inflater.
    std::unique_ptr<FlateChain> flate = colorMap->getBits() == 8 ? FlateChain::Open(str) : nullptr;
    if (flate) {
        std::vector<unsigned char> row(static_cast<size_t>(width) * comps);
        return Resample(
            width, height, size, false,
            [&]() -> const unsigned char* {
                const int got = flate->read(row.data(), static_cast<int>(row.size()));
                return got == static_cast<int>(row.size()) ? row.data() : nullptr;
            },
            pixelAt);
    }
    ImageStream image(str, width, comps, colorMap->getBits());
    image.reset();
    SurfacePtr out = Resample(
        width, height, size, false, [&]() -> const unsigned char* { return image.getLine(); }, pixelAt);
    image.close();
    return out;
}

std::uint32_t PixelOfSample(GfxImageColorMap* colorMap, unsigned char sample) {
    GfxRGB rgb;
    colorMap->getRGB(&sample, &rgb);
    return PixelOf(rgb);
}

}  // namespace lexaro
