// Cairo is loaded when a picture first needs it; without it, pictures that
// need it are left out and nothing else changes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "PageText.h"
#include "PictureTestSupport.h"
#include "pictures/CairoLibrary.h"
#include "pictures/CairoPictures.h"

using namespace lexaro;
using namespace lexaro::test;

namespace {

const char kMissingLibrary[] = "liblexaro-no-such-library.so.0";

int MembersSet(const CairoLibrary& table) {
    int set = 0;
#define LEXARO_COUNT_SET(name) set += table.name != nullptr;
    LEXARO_CAIRO_FUNCTIONS(LEXARO_COUNT_SET)
#undef LEXARO_COUNT_SET
    return set;
}

int MemberCount() {
    int count = 0;
#define LEXARO_COUNT(name) ++count;
    LEXARO_CAIRO_FUNCTIONS(LEXARO_COUNT)
#undef LEXARO_COUNT
    return count;
}

}  // namespace

TEST(CairoLibrary, TheTableIsFilledWholeOrNotAtAll) {
    struct Case {
        const char* soname;
        bool opens;
    } cases[] = {{kCairoLibraryName, true},
                 {kMissingLibrary, false},
                 {"libz.so.1", false}};  // a library, but not Cairo
    for (const Case& c : cases) {
        SCOPED_TRACE(c.soname);
        CairoLibrary table;
        EXPECT_EQ(OpenCairoLibrary(c.soname, table), c.opens);
        EXPECT_EQ(MembersSet(table), c.opens ? MemberCount() : 0);
    }
}

TEST(CairoLibrary, TheProgramDoesNotLinkCairo) {
    // Linked, the library would cost every start; loaded, it is the same.
    const std::string dynamic = lexaro_test::CommandOutput("readelf -d '" LEXARO_APP_DIR "lexaro-convert'");
    ASSERT_NE(dynamic.find("libpoppler"), std::string::npos) << dynamic;
    EXPECT_EQ(dynamic.find("libcairo"), std::string::npos) << dynamic;
}

TEST(CairoLibrary, LoadedOnceAndUsable) {
    const CairoLibrary* cairo = LoadCairo();
    ASSERT_NE(cairo, nullptr);
    EXPECT_EQ(LoadCairo(), cairo);
    EXPECT_EQ(&Cairo(), cairo);
    SurfacePtr s = NewSurface(CAIRO_FORMAT_ARGB32, 3, 2);
    ASSERT_TRUE(s);
    EXPECT_EQ(SurfaceWidth(s.get()), 3);
    EXPECT_EQ(SurfaceHeight(s.get()), 2);
}

// In a process of its own, where Cairo is not loaded yet.
TEST(CairoLibraryDeathTest, WithoutCairoPicturesThatNeedItAreLeftOut) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto check = [] {
        if (LoadCairo(kMissingLibrary) != nullptr || LoadCairo() != nullptr) std::exit(2);
        if (NewSurface(CAIRO_FORMAT_RGB24, 4, 4) || LoadPng(Fixture("jpeg_rgb.jpg"))) std::exit(3);
        struct Case {
            const char* pdf;
            bool kept;  // a JPEG is copied as it is, without Cairo
        } cases[] = {{"jpeg_rgb.pdf", true}, {"jpeg_cmyk.pdf", false}, {"axial.pdf", false},
                     {"soft_mask.pdf", false}, {"tiling.pdf", false}, {"clipped.pdf", false}};
        for (const Case& c : cases) {
            TempFolder tmp;
            DisplayedPages shown = Display(Fixture(c.pdf), tmp.path());
            if (shown.pages.empty()) std::exit(4);
            int files = 0, pictures = 0;
            for (const PageGraphic& g : shown.pages[0])
                if (!g.isShape) {
                    ++pictures;
                    files += FileExists(g.filePath);
                }
            // A shading drawn without Cairo is not recorded at all; other pictures keep no file.
            if (files != (c.kept ? pictures : 0) || (c.kept && pictures == 0)) {
                std::fprintf(stderr, "%s: %d pictures, %d files\n", c.pdf, pictures, files);
                std::exit(5);
            }
        }
        std::exit(0);
    };
    EXPECT_EXIT(check(), ::testing::ExitedWithCode(0), "");
}
