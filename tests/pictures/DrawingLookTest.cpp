#include <gtest/gtest.h>

#include <cmath>

#include "PictureTestSupport.h"
#include "pictures/CairoPictures.h"
#include "pictures/ImageDecoding.h"

using namespace lexaro;
using namespace lexaro::test;

namespace {

struct Rgba {
    unsigned r, g, b, a;
};

// The pixel at (x, y) of a picture file, colour taken out of Cairo's premultiplied form.
Rgba PixelOf(const std::string& png, int x, int y) {
    SurfacePtr s = LoadPng(png);
    if (!s) return {0, 0, 0, 0};
    const std::uint32_t p = SurfaceRow(s.get(), y)[x];
    const bool rgb = Cairo().image_surface_get_format(s.get()) == CAIRO_FORMAT_RGB24;
    const unsigned a = rgb ? 255 : p >> 24;
    const auto un = [a](unsigned c) { return a ? (c * 255 + a / 2) / a : 0; };
    return {un((p >> 16) & 0xFF), un((p >> 8) & 0xFF), un(p & 0xFF), a};
}

}  // namespace

TEST(DrawingLook, WhiteShapeOverInkIsKeptAndOnTheEmptyPageDropped) {
    TempFolder tmp;
    DisplayedPages shown = Display(Fixture("white_inset.pdf"), tmp.path());
    const std::vector<PageGraphic>& g = shown.pages.at(0);
    ASSERT_EQ(g.size(), 3u);
    EXPECT_FALSE(g[0].overPaint);
    EXPECT_EQ(EmitOne(g[0]), "");  // the white page background
    EXPECT_NE(EmitOne(g[1]).find("fillcolor=\"#0000FF\""), std::string::npos);
    EXPECT_TRUE(g[2].overPaint);
    EXPECT_NE(EmitOne(g[2]).find("fillcolor=\"#FFFFFF\""), std::string::npos);
    EXPECT_NEAR(g[2].shapeBox[0], 200, 0.01);
    EXPECT_NEAR(g[2].shapeBox[1], 172, 0.01);
}

TEST(DrawingLook, FillAndStrokeOperatorGivesOneShapeWithBoth) {
    TempFolder tmp;
    DisplayedPages shown = Display(Fixture("fill_stroke.pdf"), tmp.path());
    const std::vector<PageGraphic>& g = shown.pages.at(0);
    ASSERT_EQ(g.size(), 1u);
    const std::string vml = EmitOne(g[0]);
    EXPECT_NE(vml.find("filled=\"t\" stroked=\"t\" fillcolor=\"#00FF00\" strokeweight=\"4.00pt\" "
                       "strokecolor=\"#000000\""),
              std::string::npos)
        << vml;
}

TEST(DrawingLook, ShadingsOfEveryKindBecomePicturesOfTheirColours) {
    struct Probe {
        const char* pdf;
        int page;
        double x, y;  // device points
        Rgba expect;
    } probes[] = {
        {"radial.pdf", 0, 300, 392, {255, 0, 0, 255}},        // centre
        {"radial.pdf", 0, 182, 274, {0, 0, 255, 255}},        // corner of the clip, past the radius
        {"shading_kinds.pdf", 0, 300, 392, {128, 0, 128, 255}},  // function: middle of the domain
        {"shading_kinds.pdf", 0, 50, 50, {0, 0, 0, 0}},        // function: outside the domain
        {"shading_kinds.pdf", 1, 110, 687, {255, 0, 0, 255}},  // triangles: near the red corner
        {"shading_kinds.pdf", 1, 490, 687, {0, 255, 0, 255}},  // near the green one
        {"shading_kinds.pdf", 2, 300, 392, {0, 128, 255, 255}},  // the patch's colour
        {"shading_kinds.pdf", 2, 550, 392, {0, 0, 0, 0}},      // beside the patch
    };
    TempFolder tmp;
    DisplayedPages radial = Display(Fixture("radial.pdf"), tmp.path() + "r/");
    DisplayedPages kinds = Display(Fixture("shading_kinds.pdf"), tmp.path() + "k/");
    ASSERT_EQ(radial.pages.size(), 1u);
    ASSERT_EQ(kinds.pages.size(), 3u);
    for (const Probe& p : probes) {
        SCOPED_TRACE(std::string(p.pdf) + " page " + std::to_string(p.page + 1));
        const DisplayedPages& shown = std::string(p.pdf) == "radial.pdf" ? radial : kinds;
        ASSERT_EQ(shown.pages[p.page].size(), 1u);
        const PageGraphic& g = shown.pages[p.page][0];
        EXPECT_FALSE(g.isShape);
        const int x = static_cast<int>((p.x - g.left) * g.pixelWidth / g.width);
        const int y = static_cast<int>((p.y - g.top) * g.pixelHeight / g.height);
        ASSERT_TRUE(x >= 0 && y >= 0 && x < g.pixelWidth && y < g.pixelHeight);
        const Rgba got = PixelOf(g.filePath, x, y);
        EXPECT_NEAR(got.a, p.expect.a, 8);
        if (p.expect.a == 0) continue;
        EXPECT_NEAR(got.r, p.expect.r, 40);
        EXPECT_NEAR(got.g, p.expect.g, 40);
        EXPECT_NEAR(got.b, p.expect.b, 40);
    }
    // The radial shading covers its 240 pt clip square.
    const PageGraphic& r = radial.pages[0][0];
    EXPECT_NEAR(r.left, 180, 0.01);
    EXPECT_NEAR(r.width, 240, 0.01);
}

TEST(DrawingLook, ShadingPicturesAreBoundedOnHugeBoxes) {
    const std::array<double, 4> box{0, 0, 14400, 14400};
    SurfacePtr s = DrawShading(box, {}, [](cairo_t* cr) {
        Cairo().set_source_rgb(cr, 0, 0, 1);
        Cairo().paint(cr);
    });
    ASSERT_TRUE(s);
    EXPECT_LE(static_cast<double>(SurfaceWidth(s.get())) * SurfaceHeight(s.get()), kMaxShadingPixels + 2 * 2001);
    EXPECT_EQ(SurfaceWidth(s.get()), SurfaceHeight(s.get()));
}

TEST(DrawingLook, WideBandClipCutsThePicture) {
    TempFolder tmp;
    DisplayedPages shown = Display(Fixture("band_clip.pdf"), tmp.path());
    const std::vector<PageGraphic>& g = shown.pages.at(0);
    ASSERT_EQ(g.size(), 1u);
    EXPECT_NEAR(g[0].top, 322, 0.01);
    EXPECT_NEAR(g[0].height, 40, 0.01);
    const double perPoint = g[0].pixelWidth / g[0].width;
    const auto at = [&](double x, double y) {
        return PixelOf(g[0].filePath, static_cast<int>((x - g[0].left) * perPoint),
                       static_cast<int>((y - g[0].top) * perPoint));
    };
    EXPECT_EQ(at(250, 342).a, 255u);  // the picture inside the band
    EXPECT_GT(at(250, 342).r, 150u);
    EXPECT_EQ(at(170, 342).a, 0u);  // the band beside the picture
}

TEST(DrawingLook, StencilRulesPaintTheirFillColourAndShareNothingAcrossColours) {
    TempFolder tmp;
    DisplayedPages shown = Display(Fixture("stencil_rule.pdf"), tmp.path());
    const std::vector<PageGraphic>& g = shown.pages.at(0);
    ASSERT_EQ(g.size(), 2u);
    const Rgba expect[] = {{0, 0, 0, 255}, {255, 0, 0, 255}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const Rgba p = PixelOf(g[i].filePath, 0, 0);
        EXPECT_EQ(p.a, expect[i].a);
        EXPECT_EQ(p.r, expect[i].r);
        EXPECT_EQ(p.g, expect[i].g);
        EXPECT_NEAR(g[i].width, 200, 0.01);
        EXPECT_NEAR(g[i].height, 2, 0.01);
    }
    EXPECT_NE(g[0].sourceKey, g[1].sourceKey);  // one object, two colours: two pictures
}

TEST(DrawingLook, SoftMaskedFillTakesTheMaskAlphaOrIsLeftOut) {
    TempFolder tmp;
    DisplayedPages shown = Display(Fixture("soft_mask_fill.pdf"), tmp.path());
    ASSERT_EQ(shown.pages.size(), 2u);
    ASSERT_EQ(shown.pages[0].size(), 1u);  // the mask's own fill is not ink
    const PageGraphic& shadow = shown.pages[0][0];
    EXPECT_NEAR(shadow.fillOpacity, 0.30, 0.01);
    EXPECT_NE(EmitOne(shadow).find("<v:fill opacity=\"0.30\"/>"), std::string::npos);
    // A mask that fades cannot be one opacity: no solid black box instead.
    EXPECT_TRUE(shown.pages[1].empty());
}

TEST(DrawingLook, DecodeSizeFollowsThePlacedSizeAndTheCap) {
    struct Case {
        int width, height;
        double placedWidth, placedHeight;
        int expectWidth, expectHeight;
    } cases[] = {
        {100, 50, 200, 100, 100, 50},          // fewer pixels than 300 dpi: kept
        {32000, 32000, 400, 400, 1667, 1667},  // 400 pt at 300 dpi
        {3000, 10, 72, 720, 300, 10},          // each side on its own
        {60000, 60000, 20000, 20000, 7071, 7071},  // the 50 Mpx cap
        {10, 10, 0, 0, 10, 10},                // no placed size: its own
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const PixelSize s = DecodeSize(c.width, c.height, c.placedWidth, c.placedHeight);
        EXPECT_EQ(s.width, c.expectWidth);
        EXPECT_EQ(s.height, c.expectHeight);
    }
}

TEST(DrawingLook, HugeImageIsDecodedByRowsAtThePlacedResolution) {
    TempFolder tmp;
    DisplayedPages shown = Display(Fixture("huge_image.pdf"), tmp.path());
    const std::vector<PageGraphic>& g = shown.pages.at(0);
    ASSERT_EQ(g.size(), 1u);
    EXPECT_EQ(g[0].pixelWidth, 1667);
    EXPECT_EQ(g[0].pixelHeight, 1667);
    for (int at : {0, 833, 1666}) {
        const Rgba p = PixelOf(g[0].filePath, at, at);
        EXPECT_EQ(p.r, 40u);
        EXPECT_EQ(p.g, 90u);
        EXPECT_EQ(p.b, 160u);
    }
}

TEST(DrawingLook, PictureUsedOnFivePagesIsRegisteredOnce) {
    TempFolder tmp;
    const std::string package = tmp.path() + "package/";
    ASSERT_TRUE(MakeDirs(package + "word/_rels"));
    std::ofstream(package + "word/_rels/document.xml.rels") << "<Relationships></Relationships>";
    DisplayedPages shown = Display(Fixture("logo_pages.pdf"), tmp.path() + "images/", {}, true);
    ASSERT_EQ(shown.pages.size(), 5u);
    PictureStore store;
    std::set<std::string> ids;
    for (std::size_t p = 0; p < shown.pages.size(); ++p) {
        ASSERT_EQ(shown.pages[p].size(), 1u);
        RegisterPictures(shown.pages[p], static_cast<int>(p + 1), package, &store);
        ids.insert(shown.pages[p][0].relationshipId);
    }
    EXPECT_EQ(ids.size(), 1u);
    EXPECT_FALSE(ids.begin()->empty());
    const std::string rels = ReadAll(package + "word/_rels/document.xml.rels");
    EXPECT_EQ(rels.find("<Relationship "), rels.rfind("<Relationship "));
}

TEST(DrawingLook, PicturesOfAPageWhoseRelationshipsCannotBeWrittenPointNowhere) {
    TempFolder tmp;
    const std::string package = tmp.path() + "package/";
    ASSERT_TRUE(MakeDirs(package + "word/_rels"));
    std::ofstream(package + "word/_rels/document.xml.rels") << "<Relationships>";  // no closing tag
    DisplayedPages shown = Display(Fixture("transforms.pdf"), tmp.path() + "images/");
    ASSERT_EQ(shown.pages.at(0).size(), 4u);  // one image object drawn four times
    PictureStore store;
    RegisterPictures(shown.pages[0], 1, package, &store);
    for (const PageGraphic& g : shown.pages[0]) EXPECT_EQ(g.relationshipId, "");
    EXPECT_EQ(store.find(shown.pages[0][0].sourceKey), nullptr);
}
