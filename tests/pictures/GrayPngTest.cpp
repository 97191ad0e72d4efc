#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "pictures/CairoPictures.h"
#include "pictures/GrayPng.h"
#include "PictureTestSupport.h"

using namespace lexaro;
using namespace lexaro::test;

namespace {

SurfacePtr GrayRamp(int width, int height) {
    SurfacePtr s = NewSurface(CAIRO_FORMAT_RGB24, width, height);
    if (!s) return s;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto v = static_cast<unsigned char>((x * 7 + y * 13) & 0xFF);
            SurfaceRow(s.get(), y)[x] = PackRgb(v, v, v);
        }
    Cairo().surface_mark_dirty(s.get());
    return s;
}

}  // namespace

// Read back through Cairo, every pixel is the shade written; sizes that fill
// several output chunks and a single pixel alike.
TEST(GrayPng, ReadsBackPixelForPixel) {
    for (const auto& size : {std::make_pair(1, 1), std::make_pair(33, 7), std::make_pair(1500, 900)}) {
        SCOPED_TRACE(size.first);
        TempFolder tmp;
        SurfacePtr s = GrayRamp(size.first, size.second);
        ASSERT_TRUE(s);
        ASSERT_TRUE(IsGraySurface(s.get()));
        const std::string path = tmp.path() + "gray.png";
        ASSERT_TRUE(SaveGrayPng(s.get(), path));
        SurfacePtr back = LoadPng(path);
        ASSERT_TRUE(back);
        ASSERT_EQ(SurfaceWidth(back.get()), size.first);
        ASSERT_EQ(SurfaceHeight(back.get()), size.second);
        int differing = 0;
        for (int y = 0; y < size.second; ++y)
            for (int x = 0; x < size.first; ++x)
                differing += (SurfaceRow(back.get(), y)[x] & 0xFFFFFF) != (SurfaceRow(s.get(), y)[x] & 0xFFFFFF);
        EXPECT_EQ(differing, 0);
        const std::string bytes = ReadAll(path);
        EXPECT_EQ(static_cast<int>(bytes.at(25)), 0);  // colour type gray
    }
}

// One coloured pixel, or a surface with transparency, is not gray.
TEST(GrayPng, OnlyOpaqueShadesOfGrayAreGray) {
    SurfacePtr s = GrayRamp(20, 10);
    ASSERT_TRUE(s);
    SurfaceRow(s.get(), 9)[19] = PackRgb(10, 10, 11);
    Cairo().surface_mark_dirty(s.get());
    EXPECT_FALSE(IsGraySurface(s.get()));
    SurfacePtr alpha = NewSurface(CAIRO_FORMAT_ARGB32, 4, 4);
    ASSERT_TRUE(alpha);
    EXPECT_FALSE(IsGraySurface(alpha.get()));
    EXPECT_FALSE(IsGraySurface(nullptr));
}

TEST(GrayPng, UnwritablePathIsReported) {
    SurfacePtr s = GrayRamp(8, 8);
    ASSERT_TRUE(s);
    EXPECT_FALSE(SaveGrayPng(s.get(), "/nonexistent-folder/gray.png"));
}
