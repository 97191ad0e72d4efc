// Pictures decoded through a colour map: the lookup tables made per picture
// must give every pixel exactly as the colour map gives it.
#include <gtest/gtest.h>

#include <Object.h>
#include <Array.h>
#include <GfxState.h>
#include <Page.h>
#include <Stream.h>
#include <goo/GooString.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/ColourByte.h"
#include "pictures/CairoPictures.h"
#include "pictures/ImageDecoding.h"

using namespace lexaro;

namespace {

Object DecodeArray(const std::vector<double>& values) {
    if (values.empty()) return Object(objNull);
    auto* array = new Array(nullptr);
    for (double v : values) array->add(Object(v));
    return Object(array);
}

// [/Indexed /DeviceRGB 255 <random palette>], read as a page would be.
GfxColorSpace* IndexedOverRgb(std::mt19937& random) {
    std::string palette(256 * 3, '\0');
    for (char& c : palette) c = static_cast<char>(random());
    auto* array = new Array(nullptr);
    array->add(Object(objName, "Indexed"));
    array->add(Object(objName, "DeviceRGB"));
    array->add(Object(255));
    array->add(Object(new GooString(palette)));
    Object space(array);
    const PDFRectangle box(0, 0, 100, 100);
    GfxState state(72, 72, &box, 0, true);
    return GfxColorSpace::parse(nullptr, &space, nullptr, &state);
}

struct MapCase {
    const char* name;
    int bits;
    std::vector<double> decode;
    std::function<GfxColorSpace*(std::mt19937&)> space;
};

// The samples of one row packed at bits per component, as a PDF stores them.
std::vector<unsigned char> PackRow(const std::vector<unsigned char>& samples, int bits) {
    if (bits == 8) return samples;
    std::vector<unsigned char> packed((samples.size() * bits + 7) / 8, 0);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const std::size_t bit = i * bits;
        packed[bit / 8] |= static_cast<unsigned char>(samples[i] << (8 - bits - bit % 8));
    }
    return packed;
}

}  // namespace

TEST(ImageDecoding, ColourMapPixelsMatchTheMapSampleForSample) {
    const MapCase cases[] = {
        {"DeviceRGB", 8, {}, [](std::mt19937&) { return new GfxDeviceRGBColorSpace(); }},
        {"DeviceRGB, decode inverted and narrowed", 8, {1, 0, 0.2, 0.9, 0, 1},
         [](std::mt19937&) { return new GfxDeviceRGBColorSpace(); }},
        {"DeviceRGB, 4 bits", 4, {}, [](std::mt19937&) { return new GfxDeviceRGBColorSpace(); }},
        {"DeviceGray", 8, {}, [](std::mt19937&) { return new GfxDeviceGrayColorSpace(); }},
        {"DeviceGray, 2 bits, inverted", 2, {1, 0}, [](std::mt19937&) { return new GfxDeviceGrayColorSpace(); }},
        {"Indexed over RGB", 8, {}, IndexedOverRgb},
        {"DeviceCMYK (asked per pixel)", 8, {}, [](std::mt19937&) { return new GfxDeviceCMYKColorSpace(); }},
    };
    const int width = 37, height = 5;
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(7);
        Object decode = DecodeArray(c.decode);
        GfxImageColorMap map(c.bits, &decode, c.space(random));
        ASSERT_TRUE(map.isOk());
        const int comps = map.getNumPixelComps();
        const int top = (1 << c.bits) - 1;

        std::vector<std::vector<unsigned char>> rows;
        std::string data;
        for (int y = 0; y < height; ++y) {
            std::vector<unsigned char> samples(static_cast<std::size_t>(width) * comps);
            for (auto& s : samples) s = static_cast<unsigned char>(random() % (top + 1));
            // Every value of the first component once, so the tables' ends count.
            for (int x = 0; x < width; ++x) samples[static_cast<std::size_t>(x) * comps] = static_cast<unsigned char>((x + y * width) % (top + 1));
            const std::vector<unsigned char> packed = PackRow(samples, c.bits);
            data.append(packed.begin(), packed.end());
            rows.push_back(samples);
        }
        MemStream stream(data.data(), 0, static_cast<Goffset>(data.size()), Object(objNull));
        SurfacePtr picture = DecodeThroughColourMap(&stream, width, height, PixelSize{width, height}, &map);
        ASSERT_TRUE(picture);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                GfxRGB rgb;
                map.getRGB(&rows[y][static_cast<std::size_t>(x) * comps], &rgb);
                const std::uint32_t expected = PackRgb(ColourByte(rgb.r), ColourByte(rgb.g), ColourByte(rgb.b));
                ASSERT_EQ(SurfaceRow(picture.get(), y)[x], expected) << x << "," << y;
            }
    }
}

// A picture decoded smaller: each pixel is the rounded average of the source
// pixels it covers (two per side at most; here exactly two or four).
TEST(ImageDecoding, SmallerPicturesAverageTheSamplesTheyCover) {
    const int width = 10, height = 6;
    std::mt19937 random(11);
    Object decode(objNull);
    GfxImageColorMap map(8, &decode, new GfxDeviceRGBColorSpace());
    ASSERT_TRUE(map.isOk());
    std::string data(static_cast<std::size_t>(width) * height * 3, '\0');
    for (char& c : data) c = static_cast<char>(random());
    const auto channel = [&](int x, int y, int c) {
        return static_cast<unsigned char>(data[(static_cast<std::size_t>(y) * width + x) * 3 + c]);
    };
    const PixelSize sizes[] = {{width / 2, height / 2}, {width / 2, height}, {width, height / 2}, {width, height}};
    for (const PixelSize& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        MemStream stream(data.data(), 0, static_cast<Goffset>(data.size()), Object(objNull));
        SurfacePtr picture = DecodeThroughColourMap(&stream, width, height, size, &map);
        ASSERT_TRUE(picture);
        const int sx = width / size.width, sy = height / size.height, n = sx * sy;
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x) {
                unsigned rgb[3] = {0, 0, 0};
                for (int c = 0; c < 3; ++c) {
                    for (int j = 0; j < sy; ++j)
                        for (int i = 0; i < sx; ++i) rgb[c] += channel(x * sx + i, y * sy + j, c);
                    rgb[c] = (rgb[c] + n / 2) / n;
                }
                const std::uint32_t expected = PackRgb(static_cast<unsigned char>(rgb[0]),
                                                       static_cast<unsigned char>(rgb[1]),
                                                       static_cast<unsigned char>(rgb[2]));
                ASSERT_EQ(SurfaceRow(picture.get(), y)[x], expected) << x << "," << y;
            }
    }
}
