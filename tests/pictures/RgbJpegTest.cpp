#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pictures/CairoPictures.h"
#include "pictures/RgbJpeg.h"
#include "PictureTestSupport.h"

using namespace lexaro;
using namespace lexaro::test;

namespace {

constexpr int kBlock = 16;  // flat blocks of colour: JPEG keeps them within a few levels

std::uint32_t BlockColour(int x, int y) {
    const int bx = x / kBlock, by = y / kBlock;
    return PackRgb(static_cast<unsigned char>(40 + 50 * (bx % 4)), static_cast<unsigned char>(200 - 60 * (by % 3)),
                   static_cast<unsigned char>((bx + by) % 2 ? 230 : 20));
}

SurfacePtr Blocks(int width, int height) {
    SurfacePtr s = NewSurface(CAIRO_FORMAT_RGB24, width, height);
    if (!s) return s;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) SurfaceRow(s.get(), y)[x] = BlockColour(x, y);
    Cairo().surface_mark_dirty(s.get());
    return s;
}

}  // namespace

// Read back, the picture is a three-component YCbCr JPEG of its size whose
// flat blocks keep their colours (a swapped or inverted channel is off by
// far more); sizes of one pixel, odd sizes and a large one alike.
TEST(RgbJpeg, ReadsBackAsTheColoursWritten) {
    for (const auto& size : {std::make_pair(1, 1), std::make_pair(33, 7), std::make_pair(640, 480)}) {
        SCOPED_TRACE(size.first);
        TempFolder tmp;
        SurfacePtr s = Blocks(size.first, size.second);
        ASSERT_TRUE(s);
        const std::string path = tmp.path() + "picture.jpg";
        ASSERT_TRUE(SaveRgbJpeg(s.get(), path));
        const DecodedJpeg back = DecodeJpeg(ReadAll(path));
        ASSERT_EQ(back.width, size.first);
        ASSERT_EQ(back.height, size.second);
        EXPECT_EQ(back.components, 3);
        EXPECT_EQ(back.space, JCS_YCbCr);
        int worst = 0;
        // The centres of the blocks, away from the edges JPEG softens.
        for (int y = 0; y < size.second; ++y)
            for (int x = 0; x < size.first; ++x) {
                const int ix = x % kBlock, iy = y % kBlock;
                const bool inner = (size.first < kBlock || (ix >= 4 && ix < kBlock - 4)) &&
                                   (size.second < kBlock || (iy >= 4 && iy < kBlock - 4));
                if (!inner) continue;
                const std::uint32_t want = BlockColour(x, y);
                const unsigned char* got = &back.samples[(static_cast<std::size_t>(y) * back.width + x) * 3];
                for (int c = 0; c < 3; ++c)
                    worst = std::max(worst, std::abs(got[c] - static_cast<int>((want >> (16 - 8 * c)) & 0xFF)));
            }
        EXPECT_LE(worst, 6);
    }
}

// Transparency cannot go into a JPEG; a missing picture, a folder that is not
// there and a full disk are failures, not files reported written.
TEST(RgbJpeg, RefusesWhatItCannotWrite) {
    TempFolder tmp;
    SurfacePtr alpha = NewSurface(CAIRO_FORMAT_ARGB32, 8, 8);
    ASSERT_TRUE(alpha);
    EXPECT_FALSE(SaveRgbJpeg(alpha.get(), tmp.path() + "alpha.jpg"));
    EXPECT_FALSE(std::fopen((tmp.path() + "alpha.jpg").c_str(), "rb"));
    EXPECT_FALSE(SaveRgbJpeg(nullptr, tmp.path() + "none.jpg"));
    SurfacePtr s = Blocks(300, 200);
    ASSERT_TRUE(s);
    EXPECT_FALSE(SaveRgbJpeg(s.get(), "/nonexistent-folder/picture.jpg"));
    EXPECT_FALSE(SaveRgbJpeg(s.get(), "/dev/full"));
}
