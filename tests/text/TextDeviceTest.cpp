#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/Utf8.h"
#include "base/VectorLength.h"
#include "text/FontMapping.h"
#include "PageText.h"

using namespace lexaro;
using lexaro_test::CollectPage;
using lexaro_test::Fixture;

namespace {

std::string Joined(const std::vector<CharRecord>& records, size_t from = 0, size_t count = std::string::npos) {
    std::string text;
    for (size_t i = from; i < records.size() && i - from < count; ++i) text += records[i].text;
    return text;
}

// Index of the first record at or after from whose text starts the given sequence.
size_t Find(const std::vector<CharRecord>& records, const std::string& sequence, size_t from = 0) {
    for (size_t i = from; i < records.size(); ++i) {
        std::string text;
        for (size_t k = i; k < records.size() && text.size() < sequence.size(); ++k) text += records[k].text;
        if (text == sequence) return i;
    }
    return records.size();
}

class GlyphPage : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        BuildInstalledFontTable();
        records_ = CollectPage(Fixture("text_glyphs.pdf"), 1);
    }
    static std::vector<CharRecord> records_;
};
std::vector<CharRecord> GlyphPage::records_;

}  // namespace

TEST_F(GlyphPage, RecordsEveryGlyphInDrawingOrder) {
    EXPECT_EQ(Joined(records_), "Hello worldA BABStyledUpXXBigfish");
}

TEST_F(GlyphPage, SpacesOfAStringAreRecordsOfTheirOwn) {
    const size_t h = Find(records_, "Hello world");
    ASSERT_LT(h, records_.size());
    EXPECT_EQ(records_[h + 5].text, " ");
    // One word: each glyph's box starts where the previous one ended.
    for (size_t i = h + 1; i < h + 11; ++i)
        EXPECT_NEAR(records_[i].x, records_[i - 1].x + records_[i - 1].width, 1e-9) << i;
    EXPECT_NEAR(records_[h].x, 72, 1e-6);
    EXPECT_NEAR(records_[h].baseline, 792 - 720, 1e-6);
    EXPECT_NEAR(records_[h].top, records_[h].baseline - 12, 1e-6);
    EXPECT_LT(records_[h].yMin, records_[h].baseline);
    EXPECT_GE(records_[h].yMin, records_[h].top);
    EXPECT_GT(records_[h].yMax, records_[h].baseline);
}

TEST_F(GlyphPage, ColourSizeAndPageComeThrough) {
    const CharRecord& h = records_[Find(records_, "Hello")];
    EXPECT_EQ(h.red, 255);
    EXPECT_EQ(h.green, 0);
    EXPECT_EQ(h.blue, 128);
    EXPECT_DOUBLE_EQ(h.fontSize, 12);
    EXPECT_DOUBLE_EQ(h.horizScaling, 1);
    EXPECT_DOUBLE_EQ(h.pageWidth, 612);
    EXPECT_DOUBLE_EQ(h.pageHeight, 792);
    EXPECT_EQ(h.angle, 0);
    EXPECT_FALSE(std::signbit(h.angle));
    // Helvetica's space: 0.278 em.
    EXPECT_NEAR(h.spaceWidth, 0.278 * 12, 1e-6);

    const CharRecord& big = records_[Find(records_, "Big")];
    EXPECT_DOUBLE_EQ(big.fontSize, 20);
    EXPECT_EQ(big.red, 0);
    EXPECT_EQ(big.blue, 255);
}

TEST_F(GlyphPage, TabGlyphBecomesASpace) {
    const size_t a = Find(records_, "A B");
    ASSERT_LT(a, records_.size());
    EXPECT_EQ(records_[a + 1].text, " ");
    EXPECT_NEAR(records_[a + 1].width, 7.2, 1e-6);
}

TEST_F(GlyphPage, GapInsideAWordIsAbsorbedByTheNextGlyph) {
    const size_t a = Find(records_, "AB", Find(records_, "A B") + 3);
    ASSERT_LT(a + 1, records_.size());
    const CharRecord& first = records_[a];
    const CharRecord& second = records_[a + 1];
    EXPECT_NEAR(first.width, 0.667 * 12, 1e-6);
    EXPECT_NEAR(second.x, first.x + first.width, 1e-9);
    EXPECT_NEAR(second.width, 0.667 * 12 + 0.05 * 12, 1e-6);
}

TEST_F(GlyphPage, StyleComesFromTheFontName) {
    const CharRecord& s = records_[Find(records_, "Styled")];
    EXPECT_TRUE(s.bold);
    EXPECT_TRUE(s.italic);
    EXPECT_EQ(s.fontName, MapFontName("Arial-BoldItalicMT"));
    EXPECT_NE(s.fontName, "");
    bool arial = false;
    for (const auto& face : InstalledFonts()) arial |= face.faceName == "Arial";
    if (arial) {
        EXPECT_EQ(s.fontName, "Arial");
    }

    const CharRecord& h = records_[Find(records_, "Hello")];
    EXPECT_FALSE(h.bold);
    EXPECT_FALSE(h.italic);
}

TEST_F(GlyphPage, RotatedTextHasAngle270) {
    const size_t up = Find(records_, "Up");
    ASSERT_LT(up + 1, records_.size());
    EXPECT_FLOAT_EQ(records_[up].angle, 270);
    EXPECT_FLOAT_EQ(records_[up + 1].angle, 270);
}

TEST_F(GlyphPage, OverprintedGlyphGivesASecondRecord) {
    const size_t x = Find(records_, "XX");
    ASSERT_LT(x + 1, records_.size());
    EXPECT_EQ(records_[x + 1].text, "X");
    EXPECT_NEAR(records_[x].x, records_[x + 1].x, 1e-9);
    EXPECT_DOUBLE_EQ(records_[x].width, records_[x + 1].width);
}

TEST_F(GlyphPage, ReplacementTextStandsForItsGlyphs) {
    const size_t fi = Find(records_, "fish");
    ASSERT_LT(fi, records_.size());
    EXPECT_EQ(records_[fi].text, "fi");
    EXPECT_NEAR(records_[fi].x, 72, 1e-6);
    EXPECT_NEAR(records_[fi + 1].x, records_[fi].x + records_[fi].width, 1e-6);
}

TEST(TextDevice, PageWithoutTextGivesNoRecords) {
    EXPECT_TRUE(CollectPage(Fixture("text_glyphs.pdf"), 2).empty());
}

TEST(TextDevice, GlyphTextIsUtf8WithTabsAsSpaces) {
    const Unicode values[] = {'a', 9, 0xE9, 0x4E2D, 0x1F600, 0xD800, 0x110000, 0xFFFF};
    std::string text;
    AppendGlyphText(text, values, 8);
    EXPECT_EQ(text, "a \xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(TextDevice, GlyphTextAgreesWithUtf8ForEveryKindOfValue) {
    // ASCII takes a short way; every value must still come out as the
    // general encoder writes it (a tab as a space).
    std::vector<Unicode> values;
    for (Unicode v = 0; v < 0x900; ++v) values.push_back(v);
    for (Unicode v : {0xD7FFu, 0xD800u, 0xDFFFu, 0xE000u, 0xFFFDu, 0xFFFEu, 0xFFFFu, 0x10000u, 0x10FFFFu, 0x110000u,
                      0xFFFFFFFFu})
        values.push_back(v);
    for (Unicode v : values) {
        std::string expected;
        AppendUtf8(expected, v == 9 ? Unicode(' ') : v);
        std::string text = "x";
        AppendGlyphText(text, &v, 1);
        EXPECT_EQ(text, "x" + expected) << v;
    }
    std::string all;
    AppendGlyphText(all, values.data(), static_cast<int>(values.size()));
    std::string one;
    for (Unicode v : values) AppendGlyphText(one, &v, 1);
    EXPECT_EQ(all, one);
}

TEST(TextDevice, VectorLengthIsTheLibraryHypotBitForBit) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double tiny = std::numeric_limits<double>::denorm_min();
    const double big = std::numeric_limits<double>::max();
    std::vector<double> values = {0.0, -0.0, 1, -1, 0.1, -7.25, 1e-300, tiny, -tiny, big, -big, inf, -inf, nan, 612, 11.04};
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> any(-1000, 1000);
    for (int i = 0; i < 20000; ++i) values.push_back(any(random));
    for (double dx : values)
        for (double dy : {0.0, -0.0, 1e-320, 3.0, -2.5, nan, inf}) {
            const double want = std::hypot(dx, dy), got = VectorLength(dx, dy);
            std::uint64_t a, b;
            std::memcpy(&a, &want, sizeof a);
            std::memcpy(&b, &got, sizeof b);
            EXPECT_EQ(a, b) << dx << ", " << dy;
        }
}

TEST(TextDevice, TinyGlyphsPastThePageLimitLeaveNoTrace) {
    const std::string pdf = Fixture("text_special.pdf");
    const auto limited = CollectPage(pdf, 1);
    EXPECT_EQ(limited.size(), static_cast<std::size_t>(kTinyGlyphLimit));
    const auto kept = CollectPage(pdf, 1, true);
    EXPECT_EQ(kept.size(), 50010u);
}

TEST(TextDevice, Type3SizeFollowsTheWidthOfItsM) {
    const auto records = CollectPage(Fixture("text_special.pdf"), 2);
    ASSERT_EQ(Joined(records), "mmm");
    // Nominal 20 points; an "m" of 0.3 em stands for a 10-point face, and
    // the glyph is that size.
    EXPECT_DOUBLE_EQ(records[0].fontSize, 10);
    EXPECT_NEAR(records[0].top, records[0].baseline - 10, 1e-6);
    EXPECT_NEAR(records[1].x, records[0].x + records[0].width, 1e-9);
}

// Joined in drawing order, a page of ordinary text reads as pdftotext reads it.
TEST(TextDevice, RecordsJoinToTheTextOfPdftotext) {
    const std::string pdf = Fixture("text_fonts.pdf");
    const auto records = CollectPage(pdf, 1);
    const std::string expected =
        lexaro_test::CommandOutput("pdftotext -q -f 1 -l 1 '" + pdf + "' - 2>/dev/null");
    ASSERT_FALSE(expected.empty()) << "pdftotext did not run";
    EXPECT_EQ(lexaro_test::WithoutWhiteSpace(Joined(records)), lexaro_test::WithoutWhiteSpace(expected));
    double sizes[3] = {0, 0, 0};
    int n = 0;
    for (const auto& r : records) {
        bool seen = false;
        for (int i = 0; i < n; ++i) seen |= sizes[i] == r.fontSize;
        if (!seen && n < 3) sizes[n++] = r.fontSize;
    }
    EXPECT_EQ(n, 3);
}

TEST(TextDevice, AnglesAHairOffARightAngleSnapToIt) {
    const struct {
        double degrees, snapped;
    } cases[] = {
        {0, 0},           {359.9999, 0},  {0.0099, 0},     {359.995, 0},    {0.011, 0.011},
        {89.995, 90},     {90.004, 90},   {180.009, 180},  {269.991, 270},  {45, 45},
        {359.98, 359.98}, {270.02, 270.02}, {-0.0, 0},
    };
    for (const auto& c : cases) {
        const double got = SnapToRightAngle(c.degrees);
        EXPECT_NEAR(got, c.snapped, 1e-9) << c.degrees;
        EXPECT_FALSE(std::signbit(got)) << c.degrees;
        EXPECT_LT(got, 360) << c.degrees;
    }
}

// Text matrices turned by 2e-6 (about 359.9999 degrees) give upright glyphs.
TEST(TextDevice, TextMatrixAHairOffUprightIsUpright) {
    const auto records = CollectPage(Fixture("faults/angle_hair.pdf"), 1);
    ASSERT_GT(records.size(), 50u);
    for (const CharRecord& r : records) EXPECT_EQ(r.angle, 0) << r.text;
}

// A turned line's space is measured along the line: Helvetica's space is
// 0.278 em, 3.9 points at 14 points, in both directions of turning.
TEST(TextDevice, TurnedTextMeasuresItsSpaceAlongTheLine) {
    const auto records = CollectPage(Fixture("faults/vertical_words.pdf"), 1);
    int turned = 0;
    for (const CharRecord& r : records) {
        if (r.angle == 0) continue;
        ++turned;
        EXPECT_NEAR(r.spaceWidth, 0.278 * 14, 0.01) << r.text << " at " << r.angle;
    }
    EXPECT_GT(turned, 20);
}

// A CID font with no width for CID 2 takes half its median width as its
// space (Helvetica's letters: 556 / 2 = 0.278 em, 4.45 points at 16 points),
// not half the default width of a whole em.
TEST(TextDevice, CidFontWithoutASpaceWidthTakesHalfItsTypicalWidth) {
    const auto records = CollectPage(Fixture("faults/cid_space.pdf"), 1);
    ASSERT_GT(records.size(), 40u);
    for (const CharRecord& r : records) EXPECT_NEAR(r.spaceWidth, 0.278 * 16, 0.01) << r.text;
}

// A Metafont-style Type 3 font set at 0.1 pt with glyphs 100 times as large:
// its size comes from its median advance (66 units of 0.1 pt, a 13.2-point
// face), its boxes from its FontBBox through the font matrix (14 pt up, 6 pt
// down); a copy whose box reaches 2 000 pt up and down gets the usual ascent
// and descent instead.
TEST(TextDevice, Type3GlyphsMeasureTheirExtentOnThePage) {
    for (int page : {1, 2}) {
        const auto records = CollectPage(Fixture("faults/type3_tiny.pdf"), page);
        ASSERT_GT(records.size(), 300u) << page;
        for (const CharRecord& r : records) {
            ASSERT_NEAR(r.fontSize, 13.2, 1e-6) << r.text;
            EXPECT_GT(r.yMax - r.yMin, 0.9 * r.fontSize) << r.text;
            EXPECT_LT(r.yMax - r.yMin, 1.6 * r.fontSize) << r.text;
        }
        const CharRecord& first = records.front();
        if (page == 1) {
            EXPECT_NEAR(first.baseline - first.yMin, 14, 1e-6);
            EXPECT_NEAR(first.yMax - first.baseline, 6, 1e-6);
        }
    }
}
