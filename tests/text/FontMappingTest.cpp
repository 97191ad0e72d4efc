#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include "text/FontMapping.h"
#include "text/FontconfigFamily.h"

using namespace lexaro;

namespace {

InstalledFontTable Table(std::initializer_list<const char*> faces) {
    InstalledFontTable table;
    for (const char* face : faces) table.push_back({face, MatchName(face)});
    return table;
}

struct MappingCase {
    const char* pdfName;
    const char* expected;
};

}  // namespace

TEST(FontMapping, MatchNameDropsStyleWordsAndSeparators) {
    EXPECT_EQ(MatchName("Arial-BoldItalicMT"), "Arial");
    EXPECT_EQ(MatchName("Times New Roman"), "TimesNewRoman");
    EXPECT_EQ(MatchName("TimesNewRomanPSMT"), "TimesNewRoman");
    EXPECT_EQ(MatchName("Verdana-bold"), "Verdanabold");
    EXPECT_EQ(MatchName("SimSun,GBK"), "SimSun");
    EXPECT_EQ(MatchName(""), "");
}

TEST(FontMapping, MapsNamesThroughTableAndKnownNames) {
    const InstalledFontTable table =
        Table({"Arial", "Arial Bold", "Times New Roman", "Verdana", "Courier New", "Liberation Serif"});
    const MappingCase cases[] = {
        {"ArialMT", "Arial"},
        {"Arial-BoldMT", "Arial"},
        {"Arial,BoldItalic", "Arial"},
        {"TimesNewRomanPSMT", "Times New Roman"},
        {"TimesNewRomanPS-BoldMT", "Times New Roman"},
        {"Times-Roman", "Times New Roman"},  // key TimesRoman: the name table
        {"TimesRoman", "Times New Roman"},  // the name table
        {"SimSun", "宋体"},
        {"SimHei", "黑体"},
        {"FangSong", "仿宋"},
        {"KaiTi_GB2312", "楷体"},
        {"STXingkai-Regular", "华文行楷"},
        {"STZhongsong", "华文中宋"},
        {"FZShuTi", "方正舒体"},
        {"FZYaoTi", "方正姚体"},
        {"GillSans-Light", "Gill Sans MT"},
        {"Verdana-bold", "Arial"},  // removal is case-sensitive: no face, a sans name
        {"Verdana-Bold", "Verdana"},
        {"", "Arial"},  // no face and nothing known of its design: sans
        {"UnknownFace", "Arial"},
    };
    for (const MappingCase& c : cases) EXPECT_EQ(MapFontName(c.pdfName, table), c.expected) << c.pdfName;
}

TEST(FontMapping, EmptyTableGivesCalibriForEveryName) {
    const InstalledFontTable empty;
    for (const char* name : {"ArialMT", "SimSun", "STXingkai-Regular", "TimesRoman", ""})
        EXPECT_EQ(MapFontName(name, empty), "Calibri") << name;
}

TEST(FontMapping, FirstFaceWinsAmongSharedMatchNames) {
    const InstalledFontTable table = Table({"Foo Bold", "Foo Italic", "Foo"});
    ASSERT_EQ(table[0].matchName, table[1].matchName);
    EXPECT_EQ(MapFontName("Foo-Regular", table), "Foo Bold");
}

TEST(FontMapping, EmptyMatchNameMatchesEmptyPdfName) {
    const InstalledFontTable table = Table({"Arial", "Bold"});
    EXPECT_EQ(table[1].matchName, "");
    EXPECT_EQ(MapFontName("", table), "Bold");
}

// The machine's table: Office names that fontconfig serves with a metric
// twin are listed, so documents keep naming the Office face.
TEST(FontMapping, InstalledTableNamesOfficeFacesWithMetricTwins) {
    const InstalledFontTable table = EnumerateInstalledFonts();
    ASSERT_FALSE(table.empty());
    for (const auto& face : table) EXPECT_EQ(face.matchName, MatchName(face.faceName));
    bool liberationSerif = false;
    for (const auto& face : table) liberationSerif |= face.faceName == "Liberation Serif";
    if (!liberationSerif) GTEST_SKIP() << "Liberation Serif is not installed";
    EXPECT_EQ(MapFontName("TimesNewRomanPSMT", table), "Times New Roman");
    EXPECT_EQ(MapFontName("Arial-BoldMT", table), "Arial");

    BuildInstalledFontTable();
    EXPECT_EQ(InstalledFonts().size(), table.size());
    EXPECT_EQ(MapFontName("TimesNewRomanPSMT"), "Times New Roman");
}

// Names no installed face carries go through fontconfig: the standard-14
// families come out as the Office faces their installed twins stand for, TeX's
// as Latin Modern, and a name fontconfig knows nothing about as the Office
// face of its class.
TEST(FontMapping, FontconfigNamesTheFaceAReaderAlsoHas) {
    const InstalledFontTable table = EnumerateInstalledFonts();
    const MappingCase cases[] = {
        {"Helvetica", "Arial"},
        {"Helvetica-BoldOblique", "Arial"},
        {"Times-Roman", "Times New Roman"},
        {"Times-BoldItalic", "Times New Roman"},
        {"Courier", "Courier New"},
        {"Courier-Oblique", "Courier New"},
        {"NimbusRomNo9L-Medi", "Times New Roman"},
        {"Symbol", "Standard Symbols PS"},
        {"ZapfDingbats", "D050000L"},
        {"CMR10", "Latin Modern Roman"},
        {"CMBX10", "Latin Modern Roman"},
        {"CMTT10", "Latin Modern Mono"},
        {"CMSS10", "Latin Modern Sans"},
        {"LMRoman10-Bold", "LM Roman 10"},  // installed under this name
        {"Georgia", "Times New Roman"},  // fontconfig only offers a generic serif
        {"QzxUnknownFace-Bold", "Arial"},
    };
    for (const MappingCase& c : cases) EXPECT_EQ(MapFontName(c.pdfName, table), c.expected) << c.pdfName;
}

// A font no face of its own stands for is set in the Office face of its
// class, from its name's words before its flags; a fixed-pitch one in Courier
// New unless its advance is much narrower than Courier's 0.6 em.
TEST(FontMapping, FontsWithoutAFaceFallBackByTheirClass) {
    struct ClassCase {
        const char* pdfName;
        FontDesign design;
        const char* expected;
    };
    const ClassCase cases[] = {
        {"LinuxLibertineO", {}, "Times New Roman"},              // a serif family's name
        {"QzxBook", {true, false, 0}, "Times New Roman"},         // the serif flag
        {"QzxFace", {}, "Arial"},                                 // nothing known: sans
        {"QzxSans", {true, false, 0}, "Arial"},                   // the name's word before the flag
        {"DejaVuSansMonoQzx", {false, false, 0}, "Courier New"},  // "Mono" before "Sans"
        {"QzxCode", {false, true, 0.6}, "Courier New"},
        {"QzxCode", {false, true, 0.525}, "Courier New"},  // TeX's typewriter pitch
        {"QzxCode", {false, true, 0.7}, "Courier New"},
        {"QzxCode", {false, true, 0}, "Courier New"},             // pitch unknown
        {"QzxCode", {false, true, 0.45}, "Arial"},                // too narrow for Courier
        {"QzxCode", {true, true, 0.45}, "Times New Roman"},
    };
    const InstalledFontTable table = Table({"Arial", "Times New Roman", "Courier New", "Calibri"});
    for (const ClassCase& c : cases) {
        const MappedFont mapped = MapFont(c.pdfName, c.design, table);
        EXPECT_EQ(mapped.name, c.expected) << c.pdfName << " pitch " << c.design.pitchEms;
        EXPECT_TRUE(mapped.byClass) << c.pdfName;
    }
    // A face of the font's own is no stand-in, whatever its design says.
    const MappedFont own = MapFont("Calibri-Bold", {true, true, 0.525}, table);
    EXPECT_EQ(own.name, "Calibri");
    EXPECT_FALSE(own.byClass);
    EXPECT_TRUE(MapFont("QzxFace", {}, InstalledFontTable()).byClass);
}

// The East Asian Office names written for CJK text have no face of their own
// here, but a reader draws them with fontconfig's best match for the name in
// its language: that face is the one measured. Other unknown names have none.
TEST(FontMapping, EastAsianNamesAreMeasuredInTheFaceAReaderDrawsThemWith) {
    if (InstalledFamilyFor("Noto Sans CJK KR").empty()) GTEST_SKIP() << "fonts-noto-cjk is not installed";
    for (const char* name : {"宋体", "ＭＳ 明朝", "맑은 고딕", "新細明體", "黑体"}) {
        EXPECT_TRUE(InstalledFaceFor(name, false, false).path.empty()) << name;
        const InstalledFace face = ReaderFaceFor(name, false, false);
        EXPECT_NE(face.path.find("NotoS"), std::string::npos) << name << ": " << face.path;
        EXPECT_NE(face.path.find("CJK"), std::string::npos) << name << ": " << face.path;
    }
    EXPECT_TRUE(ReaderFaceFor("QzxUnknownFace", false, false).path.empty());
    EXPECT_FALSE(ReaderFaceFor("Liberation Serif", false, false).path.empty());
}
