#include <gtest/gtest.h>

#include <Error.h>
#include <GfxState.h>

#include <algorithm>
#include <cmath>

#include "pictures/CairoPictures.h"
#include "PictureTestSupport.h"

using namespace lexaro;
using namespace lexaro::test;

namespace {

std::uint32_t PixelAt(cairo_surface_t* s, int x, int y) { return SurfaceRow(s, y)[x]; }
unsigned Alpha(std::uint32_t p) { return p >> 24; }
unsigned Red(std::uint32_t p) { return (p >> 16) & 0xFF; }
unsigned Blue(std::uint32_t p) { return p & 0xFF; }

}  // namespace

TEST(ImageDevice, BaselineJpegInRgbOrGrayIsCopiedByteForByte) {
    for (const char* name : {"jpeg_rgb", "jpeg_gray"}) {
        SCOPED_TRACE(name);
        TempFolder tmp;
        DisplayedPages shown = Display(Fixture(std::string(name) + ".pdf"), tmp.path());
        ASSERT_EQ(shown.pages.size(), 1u);
        ASSERT_EQ(shown.pages[0].size(), 1u);
        const PageGraphic& g = shown.pages[0][0];
        EXPECT_EQ(g.filePath, tmp.path() + "Page1/page1-Image-000.jpg");
        EXPECT_EQ(g.mediaName, "page1-Image-000.jpg");
        EXPECT_EQ(ReadAll(g.filePath), ReadAll(Fixture(std::string(name) + ".jpg")));
        EXPECT_EQ(g.pixelWidth, 64);
        EXPECT_EQ(g.pixelHeight, 48);
    }
}

// Readers show CMYK JPEGs unreliably: one becomes an RGB JPEG of the colours
// the colour map gives its samples (stored inverted, read back through its
// Decode array). An inline JPEG is decoded into a PNG.
TEST(ImageDevice, CmykJpegBecomesAnRgbJpegAndInlineJpegAPng) {
    {
        TempFolder tmp;
        DisplayedPages shown = Display(Fixture("jpeg_cmyk.pdf"), tmp.path());
        ASSERT_EQ(shown.pages.at(0).size(), 1u);
        const PageGraphic& g = shown.pages[0][0];
        ASSERT_EQ(g.mediaName, "page1-Image-000.jpg");  // libjpeg exits the test on anything else
        EXPECT_EQ(g.pixelWidth, 64);
        EXPECT_EQ(g.pixelHeight, 48);
        const DecodedJpeg written = DecodeJpeg(ReadAll(g.filePath));
        const DecodedJpeg source = DecodeJpeg(ReadAll(Fixture("jpeg_cmyk.jpg")), JCS_CMYK);
        ASSERT_EQ(written.components, 3);
        ASSERT_EQ(written.space, JCS_YCbCr);
        ASSERT_EQ(written.width, 64);
        ASSERT_EQ(written.height, 48);
        ASSERT_EQ(source.samples.size(), written.samples.size() / 3 * 4);
        GfxDeviceCMYKColorSpace cmyk;
        double difference = 0;
        for (std::size_t p = 0; p < written.samples.size() / 3; ++p) {
            GfxColor colour;
            for (int k = 0; k < 4; ++k) colour.c[k] = dblToCol(1.0 - source.samples[p * 4 + k] / 255.0);
            GfxRGB rgb;
            cmyk.getRGB(&colour, &rgb);
            const int want[3] = {colToByte(rgb.r), colToByte(rgb.g), colToByte(rgb.b)};
            for (int c = 0; c < 3; ++c) difference += std::abs(written.samples[p * 3 + c] - want[c]);
        }
        // JPEG's loss is a level or two; inverted samples are off by about 80.
        EXPECT_LE(difference / static_cast<double>(written.samples.size()), 3.0);
    }
    {
        TempFolder tmp;
        DisplayedPages shown = Display(Fixture("inline_jpeg.pdf"), tmp.path());
        ASSERT_EQ(shown.pages.at(0).size(), 1u);
        const PageGraphic& g = shown.pages[0][0];
        EXPECT_EQ(g.mediaName, "page1-Image-000.png");
        SurfacePtr png = LoadPng(g.filePath);
        ASSERT_TRUE(png);
        EXPECT_EQ(SurfaceWidth(png.get()), 16);
        EXPECT_EQ(SurfaceHeight(png.get()), 12);
    }
}

TEST(ImageDevice, CounterRunsOverTheJobAndFoldersArePerPage) {
    TempFolder tmp;
    DisplayedPages shown = Display(Fixture("two_pages.pdf"), tmp.path());
    ASSERT_EQ(shown.pages.size(), 2u);
    ASSERT_EQ(shown.pages[0].size(), 1u);
    ASSERT_EQ(shown.pages[1].size(), 1u);
    EXPECT_EQ(shown.pages[0][0].filePath, tmp.path() + "Page1/page1-Image-000.png");
    EXPECT_EQ(shown.pages[1][0].filePath, tmp.path() + "Page2/page2-Image-001.png");
    EXPECT_TRUE(FileExists(shown.pages[0][0].filePath));
    EXPECT_TRUE(FileExists(shown.pages[1][0].filePath));
    EXPECT_EQ(shown.pages[1][0].pageNumber, 2);
}

TEST(ImageDevice, PlacementFollowsTheTransform) {
    TempFolder tmp;
    DisplayedPages shown = Display(Fixture("transforms.pdf"), tmp.path());
    const std::vector<PageGraphic>& g = shown.pages.at(0);
    ASSERT_EQ(g.size(), 4u);
    struct Expect {
        double left, top, width, height, rotation;
        bool flipY;
    } expect[] = {
        {50, 52, 120, 90, 0, false},   // upright
        {250, 52, 120, 90, 0, true},   // upside down: mirrored, 360 - 0 is 0
        {385, 67, 120, 90, 90, false}, // 90 degrees clockwise, unrotated sides
        {0, 0, 120, 90, 330, true},    // mirrored, turned 30 degrees
    };
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(g[i].width, expect[i].width, 0.01);
        EXPECT_NEAR(g[i].height, expect[i].height, 0.01);
        EXPECT_NEAR(g[i].rotation, expect[i].rotation, 0.01);
        EXPECT_EQ(g[i].flipY, expect[i].flipY);
        if (i < 3) {
            EXPECT_NEAR(g[i].left, expect[i].left, 0.01);
            EXPECT_NEAR(g[i].top, expect[i].top, 0.01);
        }
    }
}

// Whatever the picture's source, a CMYK JPEG too.
TEST(ImageDevice, SoftMaskIsMergedIntoOnePngWithTransparency) {
    for (const char* pdf : {"soft_mask.pdf", "soft_mask_cmyk_jpeg.pdf"}) {
        SCOPED_TRACE(pdf);
        TempFolder tmp;
        DisplayedPages shown = Display(Fixture(pdf), tmp.path());
        const std::vector<PageGraphic>& g = shown.pages.at(0);
        ASSERT_EQ(g.size(), 2u);
        EXPECT_TRUE(g[0].nextIsSoftMask);
        EXPECT_TRUE(g[0].hasTransparency);
        EXPECT_TRUE(g[1].isSoftMask);
        EXPECT_FALSE(FileExists(g[1].filePath));
        SurfacePtr png = LoadPng(g[0].filePath);
        ASSERT_TRUE(png);
        EXPECT_EQ(Cairo().image_surface_get_format(png.get()), CAIRO_FORMAT_ARGB32);
        EXPECT_EQ(Alpha(PixelAt(png.get(), 0, 0)), 0u);      // outside the mask's circle
        EXPECT_EQ(Alpha(PixelAt(png.get(), 16, 16)), 255u);  // inside it
    }
}

TEST(ImageDevice, TilingPatternImageIsExpandedToTheFillsClipBox) {
    TempFolder tmp;
    DisplayedPages shown = Display(Fixture("tiling.pdf"), tmp.path());
    const std::vector<PageGraphic>& g = shown.pages.at(0);
    ASSERT_EQ(g.size(), 1u);
    EXPECT_TRUE(g[0].isPatternTile);
    EXPECT_NEAR(g[0].left, 100, 0.01);
    EXPECT_NEAR(g[0].top, 292, 0.01);
    EXPECT_NEAR(g[0].width, 150, 0.01);
    EXPECT_NEAR(g[0].height, 100, 0.01);
    SurfacePtr png = LoadPng(g[0].filePath);
    ASSERT_TRUE(png);
    EXPECT_EQ(SurfaceWidth(png.get()), 150);
    EXPECT_EQ(SurfaceHeight(png.get()), 100);
    // The 8-pixel tile repeats.
    EXPECT_EQ(PixelAt(png.get(), 3, 5), PixelAt(png.get(), 3 + 8 * 7, 5 + 8 * 4));
}

TEST(ImageDevice, AxialShadingBecomesAGradientPictureOfTheClipBox) {
    TempFolder tmp;
    DisplayedPages shown = Display(Fixture("axial.pdf"), tmp.path());
    const std::vector<PageGraphic>& g = shown.pages.at(0);
    ASSERT_EQ(g.size(), 1u);
    EXPECT_TRUE(g[0].hasOwnPlacement);
    EXPECT_EQ(g[0].bitsPerComponent, 24);
    EXPECT_EQ(g[0].mediaName, "page1-shadefill-Image-000.png");
    EXPECT_NEAR(g[0].left, 100, 0.01);
    EXPECT_NEAR(g[0].top, 192, 0.01);
    EXPECT_NEAR(g[0].width, 200, 0.01);
    EXPECT_NEAR(g[0].height, 100, 0.01);
    SurfacePtr png = LoadPng(g[0].filePath);
    ASSERT_TRUE(png);
    ASSERT_EQ(SurfaceWidth(png.get()), 200);
    const std::uint32_t left = PixelAt(png.get(), 0, 50), right = PixelAt(png.get(), 199, 50);
    EXPECT_GT(Red(left), 240u);
    EXPECT_LT(Blue(left), 15u);
    EXPECT_LT(Red(right), 15u);
    EXPECT_GT(Blue(right), 240u);
}

TEST(ImageDevice, BilevelImagesFollowTheColourMapAndStencilsPaintTheFillColour) {
    TempFolder tmp;
    DisplayedPages shown = Display(Fixture("bilevel.pdf"), tmp.path());
    const std::vector<PageGraphic>& g = shown.pages.at(0);
    ASSERT_EQ(g.size(), 3u);
    const std::uint32_t white = PackRgb(255, 255, 255), black = PackRgb(0, 0, 0), red = PackRgb(255, 0, 0);
    // Samples set on the left, clear on the right. The stencil paints its
    // clear samples (no Decode array) in the red fill colour; the rest of
    // its box stays transparent.
    struct Expect {
        std::uint32_t set, clear;
    } expect[] = {{white, black}, {black, white}, {kClearPixel, red}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        SurfacePtr png = LoadPng(g[i].filePath);
        ASSERT_TRUE(png);
        const std::uint32_t opaque = Cairo().image_surface_get_format(png.get()) == CAIRO_FORMAT_RGB24 ? 0xFF000000u : 0;
        EXPECT_EQ(PixelAt(png.get(), 0, 0) | opaque, expect[i].set);
        EXPECT_EQ(PixelAt(png.get(), 15, 0) | opaque, expect[i].clear);
    }
    EXPECT_EQ(g[2].bitsPerComponent, 24);
}

// 8-bit pictures of gray samples are written as gray PNGs with their own
// shades (inverted by a Decode array where it says so). A calibrated gray the
// colour map tints (this white point) and an Indexed picture of one
// component hold colours and stay RGB.
TEST(ImageDevice, EightBitGrayPicturesBecomeGrayPngs) {
    TempFolder tmp;
    DisplayedPages shown = Display(Fixture("gray_kinds.pdf"), tmp.path());
    const std::vector<PageGraphic>& g = shown.pages.at(0);
    ASSERT_EQ(g.size(), 4u);
    struct Expect {
        const char* name;
        int colourType;  // of the PNG header: 0 gray, 2 RGB
        bool inverted;
        bool red;
    } expect[] = {{"DeviceGray", 0, false, false}, {"Decode [1 0]", 0, true, false},
                  {"CalGray", 2, false, false}, {"Indexed reds", 2, false, true}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(expect[i].name);
        EXPECT_EQ(g[i].mediaName, "page1-Image-00" + std::to_string(i) + ".png");
        const std::string bytes = ReadAll(g[i].filePath);
        ASSERT_GT(bytes.size(), 26u);
        EXPECT_EQ(bytes.substr(12, 4), "IHDR");
        EXPECT_EQ(static_cast<int>(bytes[24]), 8);  // bits per sample
        EXPECT_EQ(static_cast<int>(bytes[25]), expect[i].colourType);
        SurfacePtr png = LoadPng(g[i].filePath);
        ASSERT_TRUE(png);
        ASSERT_EQ(SurfaceWidth(png.get()), 32);
        ASSERT_EQ(SurfaceHeight(png.get()), 16);
        for (int x : {0, 9, 31}) {
            const unsigned ramp = static_cast<unsigned>(x * 255 / 31);
            const unsigned shade = expect[i].inverted ? 255 - ramp : ramp;
            const std::uint32_t p = PixelAt(png.get(), x, 7);
            if (expect[i].red) {
                EXPECT_EQ(p & 0xFFFFFF, PackRgb(static_cast<unsigned char>(ramp), 0, 0) & 0xFFFFFF) << x;
            } else if (expect[i].name == std::string("CalGray")) {
                EXPECT_TRUE(x == 0 || Red(p) != Blue(p)) << x;  // black is black in any space
            } else {
                EXPECT_EQ(p & 0xFFFFFF, PackRgb(static_cast<unsigned char>(shade), static_cast<unsigned char>(shade),
                                                static_cast<unsigned char>(shade)) & 0xFFFFFF) << x;
            }
        }
    }
}

TEST(ImageDevice, PictureIsCutToASmallerClipPolygon) {
    TempFolder tmp;
    DisplayedPages shown = Display(Fixture("clipped.pdf"), tmp.path());
    const std::vector<PageGraphic>& g = shown.pages.at(0);
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].mediaName, "page1-Image-000.png");
    EXPECT_NEAR(g[0].left, 100, 0.01);
    EXPECT_NEAR(g[0].top, 242, 0.01);
    EXPECT_NEAR(g[0].width, 200, 0.01);
    EXPECT_NEAR(g[0].height, 150, 0.01);
    EXPECT_EQ(g[0].rotation, 0);
    SurfacePtr png = LoadPng(g[0].filePath);
    ASSERT_TRUE(png);
    const int w = SurfaceWidth(png.get()), h = SurfaceHeight(png.get());
    EXPECT_EQ(Alpha(PixelAt(png.get(), 2, 2)), 0u);              // beside the triangle's apex
    EXPECT_EQ(Alpha(PixelAt(png.get(), w / 2, h - 3)), 255u);    // near its base
}

std::vector<std::string> popplerErrors;

void KeepPopplerError(ErrorCategory, Goffset, const char* msg) { popplerErrors.push_back(msg); }

TEST(ImageDevice, JpegThatCannotBeWrittenIsReportedAndLeavesNoRecord) {
    TempFolder tmp;
    // The page folder exists as a file: nothing can be created in it.
    std::ofstream(tmp.path() + "Page1") << "x";
    popplerErrors.clear();
    setErrorCallback(KeepPopplerError);
    DisplayedPages shown = Display(Fixture("jpeg_rgb.pdf"), tmp.path());
    setErrorCallback(nullptr);
    EXPECT_TRUE(shown.pages.at(0).empty());
    EXPECT_NE(std::find(popplerErrors.begin(), popplerErrors.end(),
                        "Couldn't open image file '" + tmp.path() + "Page1/page1-Image-000.jpg'"),
              popplerErrors.end());
}
