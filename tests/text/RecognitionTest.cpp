#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "job/PageRecognition.h"
#include "pictures/PageRaster.h"
#include "text/PageRecognizer.h"
#include "text/RecognisedGlyphs.h"
#include "text/RecognitionLanguages.h"
#include "text/Speckles.h"
#include "text/WordShape.h"
#include "pictures/InkColour.h"

using namespace lexaro;

namespace {

// One line "ab cd" at 300 dpi: 30-pixel x-height, 12-pixel ascenders.
RecognisedPage TwoWordPage() {
    RecognisedPage page;
    page.dpi = 300;
    RecognisedLine line;
    line.box = {100, 200, 400, 260};
    line.baseline = 250;
    line.xHeight = 30;
    line.ascender = 12;
    line.descender = 10;
    RecognisedWord ab;
    ab.symbols = {{"a", {100, 220, 130, 250}}, {"b", {135, 208, 165, 250}}};
    ab.box = {100, 208, 165, 250};
    ab.confidence = 90;
    RecognisedWord cd;
    cd.symbols = {{"c", {200, 220, 230, 250}}, {"d", {235, 208, 265, 250}}};
    cd.box = {200, 208, 265, 250};
    cd.confidence = 70;
    line.words = {ab, cd};
    page.lines.push_back(line);
    return page;
}

const double kPointsPerPixel = 72.0 / 300;
const AffineMap kPixelsToPoints{kPointsPerPixel, 0, 0, kPointsPerPixel, 0, 0};

std::string Text(const std::vector<CharRecord>& records) {
    std::string text;
    for (const CharRecord& r : records) text += r.text;
    return text;
}

TEST(RecognisedGlyphs, UprightWordsBecomeGlyphsAtTheirPixelsWithSpacesBetween) {
    const std::vector<CharRecord> records = RecognisedGlyphs(TwoWordPage(), kPixelsToPoints, 612, 792);
    ASSERT_EQ(Text(records), "ab cd");
    // x-height 30 px = 7.2 pt gives 15 pt, cap height 42 px = 10.08 pt gives 14.4 pt: 14.5 pt.
    for (const CharRecord& r : records) {
        EXPECT_DOUBLE_EQ(r.fontSize, 14.5);
        EXPECT_EQ(r.angle, 0);
        EXPECT_NEAR(r.baseline, 250 * kPointsPerPixel, 1e-9);
        EXPECT_FALSE(r.bold);
        EXPECT_FALSE(r.invisible);
        EXPECT_EQ(r.pageWidth, 612);
    }
    EXPECT_NEAR(records[0].x, 100 * kPointsPerPixel, 1e-9);
    // A glyph reaches the next one's start; the space fills the gap between words.
    EXPECT_NEAR(records[0].width, 35 * kPointsPerPixel, 1e-9);
    EXPECT_NEAR(records[1].x + records[1].width, 165 * kPointsPerPixel, 1e-9);
    EXPECT_NEAR(records[2].x, 165 * kPointsPerPixel, 1e-9);
    EXPECT_NEAR(records[2].width, 35 * kPointsPerPixel, 1e-9);
    EXPECT_NEAR(records[3].x, 200 * kPointsPerPixel, 1e-9);
    EXPECT_NEAR(records[4].x + records[4].width, 265 * kPointsPerPixel, 1e-9);
}

TEST(RecognisedGlyphs, ATurnedPageGivesLinesAlongItsTurn) {
    // The picture (2000 pixels high) had to be turned a quarter clockwise
    // to be upright: its upright pixel (u, v) is the picture's (v, 2000 - u).
    RecognisedPage page = TwoWordPage();
    page.uprightToSource = {0, -1, 1, 0, 0, 2000};
    const std::vector<CharRecord> records = RecognisedGlyphs(page, kPixelsToPoints, 240, 480);
    ASSERT_EQ(Text(records), "ab cd");
    EXPECT_EQ(records[0].angle, 270);
    // The line box's middle on its baseline, (250, 250), lies at the
    // picture's (250, 1750); the text runs up the page from there.
    const double middleX = 250 * kPointsPerPixel, middleY = 1750 * kPointsPerPixel;
    EXPECT_NEAR(records[0].originX, middleX, 1e-9);
    EXPECT_NEAR(records[0].originY, middleY + 150 * kPointsPerPixel, 1e-9);
    EXPECT_NEAR(records[4].originY, middleY + 15 * kPointsPerPixel, 1e-9);  // "d" starts before the middle
    EXPECT_NEAR(records[0].advance, 35 * kPointsPerPixel, 1e-9);
}

TEST(RecognisedGlyphs, ASkewedLineComesOutLevelAtItsMiddle) {
    RecognisedPage page = TwoWordPage();
    const double a = 2 * M_PI / 180;
    page.uprightToSource = {std::cos(a), -std::sin(a), std::sin(a), std::cos(a), 10, 30};
    const std::vector<CharRecord> records = RecognisedGlyphs(page, kPixelsToPoints, 612, 792);
    ASSERT_EQ(records.size(), 5u);
    double middleX, middleY;
    MapPoint(page.uprightToSource, 250, 250, middleX, middleY);  // the line box's middle, on its baseline
    for (const CharRecord& r : records) {
        EXPECT_EQ(r.angle, 0);
        EXPECT_NEAR(r.baseline, middleY * kPointsPerPixel, 1e-9);
    }
    EXPECT_NEAR(records[0].x, (middleX - 150) * kPointsPerPixel, 1e-9);
}

TEST(RecognisedGlyphs, RightToLeftWordsGetTheirBoxesInTheOrderSeen) {
    // Hebrew "שלום עולם" as the recogniser reads it: words and letters in
    // reading order, from the right.
    RecognisedPage page = TwoWordPage();
    RecognisedLine& line = page.lines[0];
    RecognisedWord first, second;
    first.symbols = {{"ש", {330, 220, 360, 250}}, {"ל", {300, 208, 328, 250}}, {"ו", {285, 220, 296, 250}},
                     {"ם", {250, 220, 280, 250}}};
    second.symbols = {{"ע", {190, 220, 220, 250}}, {"ו", {175, 220, 186, 250}}, {"ל", {145, 208, 173, 250}},
                      {"ם", {110, 220, 140, 250}}};
    line.words = {first, second};
    const std::vector<CharRecord> records = RecognisedGlyphs(page, kPixelsToPoints, 612, 792);
    ASSERT_EQ(Text(records), "םלוע םולש");
    // Every glyph has its own width and starts at its box, left to right.
    const double lefts[] = {110, 145, 175, 190, 220, 250, 285, 300, 330};
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_GT(records[i].width, 0) << i;
        EXPECT_NEAR(records[i].x, lefts[i] * kPointsPerPixel, 1e-9) << i;
    }
    EXPECT_NEAR(records.back().x + records.back().width, 360 * kPointsPerPixel, 1e-9);
}

TEST(RecognisedGlyphs, SizesComeFromXHeightAndCapHeight) {
    struct Case {
        double xHeight, capHeight, size;
    } cases[] = {
        {4.8, 7.0, 10},     // both agree
        {4.8, 0, 10},       // x-height alone
        {0, 7.0, 10},       // cap height alone
        {0, 0, 0},          // nothing to go by
        {0.1, 0.2, 4},      // clamped at the smallest size
        {500, 700, 144},    // and at the largest
        {5.0, 7.0, 10.0},   // 10.42 and 10 give 10.21, rounded to half points
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(RecognisedFontSize(c.xHeight, c.capHeight), c.size) << c.xHeight << " " << c.capHeight;
}

TEST(RecognisedGlyphs, LineAreasAreMappedToTheSourcePicture) {
    RecognisedPage page = TwoWordPage();
    page.uprightToSource = {-1, 0, 0, -1, 1000, 2000};  // half a turn
    const std::vector<PixelBox> areas = RecognisedLineAreas(page);
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_DOUBLE_EQ(areas[0].left, 600);
    EXPECT_DOUBLE_EQ(areas[0].right, 900);
    EXPECT_DOUBLE_EQ(areas[0].top, 1740);
    EXPECT_DOUBLE_EQ(areas[0].bottom, 1800);
    EXPECT_NEAR(page.meanConfidence(), 80, 1e-9);
    EXPECT_EQ(page.wordCount(), 2u);
}

// A white picture with black strokes of print size (4 pixels wide) and a
// dark dot every spacing pixels below them (none when spacing is 0).
std::vector<unsigned char> SpeckledPicture(int width, int height, int spacing, int strokes) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height, 0xFF);
    for (int k = 0; k < strokes; ++k)
        for (int y = 20; y < 60; ++y)
            for (int x = 20 + 12 * k; x < 24 + 12 * k; ++x) pixels[static_cast<std::size_t>(y) * width + x] = 0;
    // An odd spacing keeps the dots from lining up into strokes.
    if (spacing > 0)
        for (std::size_t i = static_cast<std::size_t>(80) * width; i < pixels.size() - width; i += spacing)
            if (i % width != 0 && i % width != static_cast<std::size_t>(width - 1)) pixels[i] = 0x10;
    return pixels;
}

TEST(Speckles, LoneDotsAreCountedAndPrintIsNot) {
    const int w = 300, h = 300;
    struct Case {
        int spacing, strokes;
        bool speckled;
    } cases[] = {
        {0, 0, false},      // blank paper
        {0, 20, false},     // print only: every ink pixel has ink beside it
        {31, 20, true},     // a noisy scanner: about 1 pixel in 40 alone
        {601, 0, true},     // about 1 in 800 is still a dusty page
        {4001, 20, false},  // about 1 in 5000 is a clean scan's dust
    };
    for (const Case& c : cases) {
        const std::vector<unsigned char> pixels = SpeckledPicture(w, h, c.spacing, c.strokes);
        const GreyPicture picture{pixels.data(), w, h, w, 300};
        EXPECT_EQ(IsSpeckled(picture), c.speckled) << c.spacing << " " << IsolatedPixelShare(picture);
    }
    // A light dot inside ink stands alone as much as a dark one on paper.
    std::vector<unsigned char> ink(100 * 100, 0);
    ink[50 * 100 + 50] = 0xFF;
    ink[20 * 100 + 70] = 0xFF;
    ink[21 * 100 + 70] = 0xFF;  // two light pixels together are a gap in the ink, not a dot
    EXPECT_DOUBLE_EQ(IsolatedPixelShare(GreyPicture{ink.data(), 100, 100, 100, 300}), 1.0 / (98 * 98));
    EXPECT_EQ(IsolatedPixelShare(GreyPicture{ink.data(), 2, 2, 100, 300}), 0);  // no inner pixel
}

// A row of letter-like shapes on a 1-bit mask: count upright stems of
// stem pixels, 40 pixels high (the x-height band from y 60 to 100), each
// with a bar of bar pixels across its top and a foot of bar pixels, as the
// letters of a face with that stem and hairline weight.
InkMask LetterRow(int count, int stem, int bar) {
    InkMask mask;
    mask.width = 40 + count * (stem + 14);
    mask.height = 140;
    mask.ink.assign(static_cast<std::size_t>(mask.width) * mask.height, 0);
    auto fill = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) mask.ink[static_cast<std::size_t>(y) * mask.width + x] = 1;
    };
    for (int k = 0; k < count; ++k) {
        const int x = 20 + k * (stem + 14);
        fill(x, 60, x + stem, 100);             // the stem
        fill(x - 4, 60, x + stem + 4, 60 + bar);  // a bar across its top
        fill(x - 4, 100 - bar, x + stem + 4, 100);  // and a foot
    }
    return mask;
}

TEST(WordShape, StemsAgainstTheXHeightTellBold) {
    struct Case {
        int stem;
        bool bold;
    } cases[] = {
        {6, false},   // 0.15 of the x-height: a regular book face
        {8, false},   // 0.20
        {11, true},   // 0.275: bold
        {13, true},   // 0.325
    };
    for (const Case& c : cases) {
        const InkMask mask = LetterRow(8, c.stem, 2);
        const PixelBox word{0, 50, double(mask.width), 110};
        const double stem = StemWidth(mask, word, 100, 40);
        EXPECT_DOUBLE_EQ(stem, c.stem);
        EXPECT_EQ(LooksBold(stem, 40), c.bold) << c.stem;
    }
    // Two letters hold too few stems to weigh; nothing is made bold on no evidence.
    const InkMask two = LetterRow(2, 13, 2);
    EXPECT_EQ(StemWidth(two, PixelBox{0, 50, double(two.width), 110}, 100, 40), 0);
    EXPECT_FALSE(LooksBold(0, 40));
}

TEST(WordShape, HairlineBarsTellSerifs) {
    // Hairline bars on heavier stems (a book face with serifs) against bars
    // as heavy as the stems (a sans face).
    const InkMask serif = LetterRow(30, 6, 2), sans = LetterRow(30, 5, 5);
    const PixelBox line{0, 40, double(serif.width), 120};
    EXPECT_TRUE(LooksSerif(StrokeContrast(serif, line)));
    EXPECT_FALSE(LooksSerif(StrokeContrast(sans, PixelBox{0, 40, double(sans.width), 120})));
    // A line too short to tell keeps serifs.
    const InkMask word = LetterRow(2, 5, 5);
    EXPECT_EQ(StrokeContrast(word, PixelBox{0, 40, double(word.width), 120}), 0);
    EXPECT_TRUE(LooksSerif(0));
}

TEST(InkColour, TheStrokesCoresGiveTheInk) {
    struct Case {
        std::array<unsigned char, 3> paper, ink, want;
    } cases[] = {
        {{255, 255, 255}, {204, 0, 0}, {204, 0, 0}},       // red on white
        {{250, 245, 225}, {0, 51, 178}, {0, 51, 178}},     // blue on cream
        {{255, 255, 255}, {40, 40, 40}, {0, 0, 0}},        // a scanner's black
        {{255, 255, 255}, {150, 150, 150}, {150, 150, 150}},  // a light grey is kept
        {{255, 255, 255}, {230, 230, 230}, {0, 0, 0}},     // too faint to be ink
    };
    const int w = 60, h = 20;
    for (const Case& c : cases) {
        std::vector<unsigned char> rgb(static_cast<std::size_t>(w) * h * 3);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // 3-pixel strokes every 10 pixels, with a blended edge pixel on each side.
                const int m = x % 10;
                const double share = m >= 4 && m <= 6 ? 1 : (m == 3 || m == 7 ? 0.5 : 0);
                for (int k = 0; k < 3; ++k)
                    rgb[(static_cast<std::size_t>(y) * w + x) * 3 + k] =
                        static_cast<unsigned char>(std::lround(c.paper[k] + share * (c.ink[k] - c.paper[k])));
            }
        const auto got = InkColour(RgbView{rgb.data(), w, h, w * 3}, PixelBox{0, 0, double(w), double(h)});
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], c.want[k], 2) << int(c.ink[0]) << " channel " << k;
    }
    EXPECT_EQ(InkColour(RgbView{}, PixelBox{0, 0, 10, 10}), (std::array<unsigned char, 3>{0, 0, 0}));
}

TEST(RecognitionLanguages, LocalesGiveTesseractNames) {
    struct Case {
        const char* locale;
        const char* language;
    } cases[] = {
        {"de_DE.UTF-8", "deu"}, {"fr_CA", "fra"},     {"en_GB.UTF-8", "eng"}, {"zh_TW.UTF-8", "chi_tra"},
        {"zh_CN", "chi_sim"},   {"nb_NO", "nor"},     {"C", ""},              {"POSIX", ""},
        {"", ""},               {"xx_YY", ""},        {"pt_BR@euro", "por"},
    };
    for (const Case& c : cases) EXPECT_EQ(LocaleRecognitionLanguage(c.locale), c.language) << c.locale;
    EXPECT_EQ(RecognitionDataPackage("deu"), "tesseract-ocr-deu");
    EXPECT_EQ(RecognitionDataPackage("chi_sim"), "tesseract-ocr-chi-sim");
}

TEST(RecognitionLanguages, MissingOrBadlyNamedLanguagesAreNamed) {
    EXPECT_EQ(CheckRecognitionLanguages("eng"), "");
    EXPECT_EQ(CheckRecognitionLanguages("eng+deu"), "");
    struct Case {
        const char* languages;
        const char* says;
    } cases[] = {
        {"eng+xyz", "install the Debian package tesseract-ocr-xyz"},
        {"chi_xx", "tesseract-ocr-chi-xx"},
        {"../eng", "is not a text recognition language name"},
        {"eng++deu", "not a list of language names"},
        {"eng+", "not a list of language names"},
        {"", "not a list of language names"},
    };
    for (const Case& c : cases)
        EXPECT_NE(CheckRecognitionLanguages(c.languages).find(c.says), std::string::npos)
            << c.languages << ": " << CheckRecognitionLanguages(c.languages);
}

TEST(RecognitionLanguages, TheLocaleLanguageJoinsEnglishOnlyWhenInstalled) {
    const char* saved = std::getenv("LC_ALL");
    const std::string before = saved ? saved : "";
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    EXPECT_EQ(DefaultRecognitionLanguages(), "eng+deu");
    setenv("LC_ALL", "fi_FI.UTF-8", 1);  // no Finnish data here
    EXPECT_EQ(DefaultRecognitionLanguages(), "eng");
    setenv("LC_ALL", "en_US.UTF-8", 1);
    EXPECT_EQ(DefaultRecognitionLanguages(), "eng");
    if (saved) setenv("LC_ALL", before.c_str(), 1); else unsetenv("LC_ALL");
}

PageGraphic Picture(double left, double top, double width, double height) {
    PageGraphic g;
    g.left = left;
    g.top = top;
    g.width = width;
    g.height = height;
    return g;
}

TEST(ScannedPage, NoTextAndMostlyPicturesMakeAScannedPage) {
    CharRecord drawn;
    drawn.text = "A";
    CharRecord hidden = drawn;
    hidden.invisible = true;
    CharRecord blank;
    blank.text = " ";
    std::vector<PageGraphic> tiles;  // 200 small pictures, 20 x 10, over 2/3 of the page
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) tiles.push_back(Picture(x * 30.0, y * 40.0, 30, 40));
    PageGraphic shape = Picture(0, 0, 600, 600);
    shape.isShape = true;
    PageGraphic shading = Picture(0, 0, 600, 600);
    shading.hasOwnPlacement = true;
    PageGraphic tile = Picture(0, 0, 600, 600);
    tile.isPatternTile = true;
    PageGraphic clipped = Picture(0, 0, 600, 600);
    clipped.clipBox = {0, 0, 600, 100};
    struct Case {
        const char* what;
        std::vector<CharRecord> records;
        std::vector<PageGraphic> graphics;
        bool scanned;
    } cases[] = {
        {"a full-page picture", {}, {Picture(0, 0, 600, 600)}, true},
        {"and only blanks", {blank}, {Picture(0, 0, 600, 600)}, true},
        {"with drawn text", {drawn}, {Picture(0, 0, 600, 600)}, false},
        {"with a hidden text layer", {hidden}, {Picture(0, 0, 600, 600)}, false},
        {"a third of the page", {}, {Picture(0, 0, 600, 200)}, false},
        {"two overlapping pictures count once", {}, {Picture(0, 0, 600, 200), Picture(0, 0, 600, 250)}, false},
        {"200 small pictures", {}, tiles, true},
        {"a page-sized shape", {}, {shape}, false},
        {"a page-sized shading", {}, {shading}, false},
        {"a page-sized pattern", {}, {tile}, false},
        {"a page-sized picture clipped to a strip", {}, {clipped}, false},
        {"nothing", {}, {}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsScannedPage(c.records, c.graphics, 600, 600), c.scanned) << c.what;
}

TEST(ScannedPage, ModesParse) {
    OcrMode mode = OcrMode::Off;
    EXPECT_TRUE(ParseOcrMode("auto", mode));
    EXPECT_EQ(mode, OcrMode::Auto);
    EXPECT_TRUE(ParseOcrMode("force", mode));
    EXPECT_EQ(mode, OcrMode::Force);
    EXPECT_TRUE(ParseOcrMode("off", mode));
    EXPECT_EQ(mode, OcrMode::Off);
    for (const char* bad : {"", "Auto", "on", "yes"}) EXPECT_FALSE(ParseOcrMode(bad, mode)) << bad;
}

TEST(ScannedPage, ResolutionIsCappedForLargePages) {
    EXPECT_DOUBLE_EQ(RecognitionDpi(612, 792), 300);
    const double big = RecognitionDpi(22 * 72, 22 * 72);
    EXPECT_LT(big, 300);
    EXPECT_NEAR(big * big * 22 * 22, 26e6, 1);
    EXPECT_EQ(RecognitionDpi(400 * 72, 400 * 72), 0);  // too large to read at any useful resolution
    EXPECT_EQ(RecognitionDpi(0, 792), 0);
}

TEST(PageRecognizerTest, PicturesWithNothingToReadGiveNoLines) {
    PageRecognizer recognizer;
    std::string error;
    ASSERT_TRUE(recognizer.start("eng", error)) << error;
    const unsigned char dot = 0;
    RecognisedPage page;
    EXPECT_EQ(recognizer.recognise(GreyPicture{&dot, 1, 1, 1, 300}, page), RecognitionResult::TooSmall);
    std::vector<unsigned char> white(600 * 400, 0xFF);
    EXPECT_EQ(recognizer.recognise(GreyPicture{white.data(), 600, 400, 600, 300}, page), RecognitionResult::Ok);
    EXPECT_TRUE(page.lines.empty());
    EXPECT_EQ(page.meanConfidence(), 0);
}

TEST(PageRecognizerTest, AnUnknownLanguageDoesNotStart) {
    PageRecognizer recognizer;
    std::string error;
    EXPECT_FALSE(recognizer.start("xyz", error));
    EXPECT_FALSE(recognizer.started());
    EXPECT_NE(error.find("xyz"), std::string::npos);
}

}  // namespace
