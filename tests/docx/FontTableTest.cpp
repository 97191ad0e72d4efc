/*
 * Checks how the fonts of a document are gathered, classified and written out as its font table.
 * FontUsage collects font names, faces and characters while a Recording of it is in scope.
 * FamilyClassOf, FamilyClassOfName and CharsetOf are tried on plain values, and DescribeFont on
 * font names, where the outcome depends partly on the fonts installed on the machine. FontTableXml
 * then turns hand-made entries into XML, so its test needs no installed font.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "docx/FontDescription.h"
#include "docx/FontTablePart.h"
#include "docx/FontUsage.h"
#include "docx/RunStyle.h"
#include "docx/RunWriter.h"
#include "docx/XmlWriter.h"

namespace lexaro {
namespace {

RunStyle Style(const char* font, bool bold = false, bool italic = false) {
    RunStyle s;
    s.font = font;
    s.bold = bold;
    s.italic = italic;
    return s;
}

// The writer and RunPropertiesXml are never handed the usage object; the Recording in scope is
// their only tie to it. The inner block therefore ends before "Lato" is written, and that font
// must be missing from the list.
TEST(FontUsage, RunsAndParagraphMarksReportTheirFontsWhileRecording) {
    FontUsage usage(true);
    XmlWriter xml;
    {
        const FontUsage::Recording recording(&usage);
        RunWriter runs(xml);
        runs.add(Style("Arial"), "ab");
        // Two UTF-8 bytes but one character: the bold set below expects the single code point
        // 0xE9, so text has to be decoded before it is noted.
        runs.add(Style("Arial", true), "b\xc3\xa9");  // "bé"
        runs.add(Style("Courier New", false, true), "x", true);
        runs.add(Style(""), "y");  // no w:rFonts: the document default, not a font of its own
        // Flushed inside the block so that the last run is finished while the recording is still
        // alive.
        runs.flush();
        // The returned XML is dropped on purpose; the call is made only for the font it reports.
        RunPropertiesXml(Style("Latin Modern Roman"));  // a paragraph mark's properties
    }
    RunWriter after(xml);  // not recording any more
    after.add(Style("Lato"), "z");
    after.flush();

    std::vector<std::string> names;
    for (const auto& font : usage.fonts()) names.push_back(font.first);
    EXPECT_EQ(names, (std::vector<std::string>{"Arial", "Courier New", "Latin Modern Roman"}));
    // at() throws for a name that was not recorded, so a missing font fails the test instead of
    // adding an empty entry.
    const FontUse& arial = usage.fonts().at("Arial");
    EXPECT_TRUE(arial.faces[kRegularFace]);
    EXPECT_TRUE(arial.faces[kBoldFace]);
    EXPECT_FALSE(arial.faces[kItalicFace]);
    EXPECT_EQ(arial.characters[kRegularFace], (std::set<char32_t>{'a', 'b'}));
    EXPECT_EQ(arial.characters[kBoldFace], (std::set<char32_t>{'b', 0xE9}));
    EXPECT_TRUE(usage.fonts().at("Courier New").faces[kItalicFace]);
    // A mark shows no characters: the font is listed, no face of it is used.
    const FontUse& mark = usage.fonts().at("Latin Modern Roman");
    for (bool used : mark.faces) EXPECT_FALSE(used);
}

// With false passed to the constructor, the face is still marked as used but its character set
// stays empty.
TEST(FontUsage, CharactersAreKeptOnlyWhenAskedFor) {
    FontUsage usage(false);
    usage.noteRun("Arial", false, false, "abc");
    EXPECT_TRUE(usage.fonts().at("Arial").faces[kRegularFace]);
    EXPECT_TRUE(usage.fonts().at("Arial").characters[kRegularFace].empty());
}

// The PANOSE numbers are asked first and the family class only fills in where they settle nothing.
// The second and fifth cases have the same ten numbers and the same class 8; only the fixed flag
// differs, and it turns "swiss" into "modern".
TEST(FontDescription, FamilyClassFromPanoseThenFamilyClass) {
    struct Case {
        unsigned char panose[10];
        int familyClass;
        bool fixed;
        const char* family;
    } cases[] = {
        {{2, 2, 6, 3, 5, 4, 5, 2, 3, 4}, 1, false, "roman"},    // Times-like serif
        {{2, 11, 6, 4, 2, 2, 2, 2, 2, 4}, 8, false, "swiss"},   // Arial-like sans
        {{2, 15, 5, 2, 2, 2, 4, 3, 2, 4}, 8, false, "swiss"},   // rounded sans (Calibri's kind)
        {{2, 7, 3, 9, 2, 2, 5, 2, 4, 4}, 0, false, "modern"},   // monospaced by proportion
        {{2, 11, 6, 4, 2, 2, 2, 2, 2, 4}, 8, true, "modern"},   // fixed pitch wins
        {{3, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 10, false, "script"},
        {{4, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 9, false, "decorative"},
        {{5, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 12, false, "auto"},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 8, false, "swiss"},    // no PANOSE: the family class
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 2, false, "roman"},
        {{2, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, false, "auto"},     // nothing known
    };
    for (const Case& c : cases)
        EXPECT_STREQ(FamilyClassOf(c.panose, c.familyClass, c.fixed).c_str(), c.family)
            << "class " << c.familyClass << " serif " << int(c.panose[1]);
}

// Words in the name decide. "Latin Modern Roman" must give "roman", so the word "Modern" alone may
// not select the modern family, and in "DejaVu Sans Mono" the "Mono" outranks the "Sans".
TEST(FontDescription, FamilyClassFromTheNameWhenTheFaceGivesNone) {
    const std::pair<const char*, const char*> cases[] = {
        {"Latin Modern Roman", "roman"}, {"Latin Modern Sans", "swiss"}, {"Latin Modern Mono", "modern"},
        {"Noto Serif CJK SC", "roman"},  {"DejaVu Sans Mono", "modern"},  {"Fancy Display", "auto"},
    };
    for (const auto& c : cases) EXPECT_EQ(FamilyClassOfName(c.first), c.second) << c.first;
    // Latin Modern's OS/2 table has neither a PANOSE kind nor a family class.
    const FontDescription lm = DescribeFont("Latin Modern Roman");
    EXPECT_EQ(lm.family, "roman");
    EXPECT_TRUE(lm.altName.empty());
}

// Bit 0 (Latin 1) gives charset 0 even among other pages, as in 0x9F, but an East Asian page
// beside it wins, as in 0x00040001. The value 0x003E0001 appears with four names and four results,
// so there the name decides.
TEST(FontDescription, CharsetFromCodePages) {
    struct Case {
        std::uint32_t codePages;
        const char* family;
        int charset;
    } cases[] = {
        {0x00000001, "Liberation Serif", 0x00},
        {0x0000009F, "DejaVu Sans", 0x00},            // Latin 1 among others: ANSI
        {0x00000004, "Some Cyrillic", 0xCC},
        {0x80000000, "Symbol", 0x02},
        {0x00040001, "SimSun", 0x86},                 // GB 2312 beside Latin 1
        {0x003E0001, "Noto Sans CJK JP", 0x80},       // every East Asian page: the region named
        {0x003E0001, "Noto Serif CJK KR", 0x81},
        {0x003E0001, "Noto Sans CJK TC", 0x88},
        {0x003E0001, "Droid Sans Fallback", 0x86},    // no region named: the first page
        {0x00000000, "No Ranges", 0x00},
    };
    for (const Case& c : cases) EXPECT_EQ(CharsetOf(c.codePages, c.family), c.charset) << c.family;
}

// Needs the Liberation fonts and Carlito installed, with fontconfig mapping the Office names to
// them. The alternative name is the face actually found, and is empty when that is the font asked
// for, as with "Liberation Serif".
TEST(FontDescription, ReadFromTheFaceFontconfigResolves) {
    struct Case {
        const char* name;
        const char* altName;
        const char* panose;
        const char* family;
        const char* pitch;
    } cases[] = {
        {"Times New Roman", "Liberation Serif", "02020603050405020304", "roman", "variable"},
        {"Arial", "Liberation Sans", "020B0604020202020204", "swiss", "variable"},
        {"Courier New", "Liberation Mono", "02070409020205020404", "modern", "fixed"},
        {"Liberation Serif", "", "02020603050405020304", "roman", "variable"},
        {"Calibri", "Carlito", "020F0502020204030204", "swiss", "variable"},
    };
    for (const Case& c : cases) {
        const FontDescription d = DescribeFont(c.name);
        EXPECT_EQ(d.altName, c.altName) << c.name;
        EXPECT_EQ(d.panose, c.panose) << c.name;
        EXPECT_EQ(d.family, c.family) << c.name;
        EXPECT_EQ(d.pitch, c.pitch) << c.name;
        EXPECT_EQ(d.charset, 0) << c.name;
        EXPECT_TRUE(d.hasSignature) << c.name;
        EXPECT_TRUE(d.codePageRanges[0] & 1u) << c.name;  // Latin 1
    }
}

TEST(FontDescription, OfficeFacesWithoutAnInstalledCounterpartKeepTheirOwnClassification) {
    const FontDescription simhei = DescribeFont("黑体");
    // No signature means that no installed face was read, so the values must come from what the
    // program itself knows about the font. On a machine that has the font these checks are
    // skipped.
    if (!simhei.hasSignature) {  // read from an installed face otherwise
        EXPECT_EQ(simhei.altName, "SimHei");
        EXPECT_EQ(simhei.panose, "02010609060101010101");
        EXPECT_EQ(simhei.charset, 0x86);
        EXPECT_EQ(simhei.family, "modern");
        EXPECT_EQ(simhei.pitch, "fixed");
    }
    // Must not take on the details of some substitute face: PANOSE and alternative name stay
    // empty, and the rest falls back to "auto" and "variable".
    const FontDescription unknown = DescribeFont("No Such Font Anywhere 12345");
    EXPECT_TRUE(unknown.panose.empty());
    EXPECT_EQ(unknown.family, "auto");
    EXPECT_EQ(unknown.pitch, "variable");
    EXPECT_TRUE(unknown.altName.empty());
}

TEST(FontTablePart, EntriesInSchemaOrderWithTheirEmbeddings) {
    FontTableEntry times;
    times.name = "Times New Roman";
    times.description.altName = "Liberation Serif";
    times.description.panose = "02020603050405020304";
    times.description.family = "roman";
    times.description.hasSignature = true;
    times.description.unicodeRanges[0] = 0xE0000AFF;
    times.description.codePageRanges[0] = 0x1FF;
    // Bold is filled in before regular, yet the regular embedding is expected first in the XML:
    // the order follows the schema, not the assignments.
    times.embedded[kBoldFace] = {"rId2", "{00112233-4455-6677-8899-AABBCCDDEEFF}"};
    times.embedded[kRegularFace] = {"rId1", "{FFEEDDCC-BBAA-9988-7766-554433221100}"};
    // Sets only a name and a charset, so the alternative name, PANOSE, signature and embeddings
    // must be left out altogether rather than written empty. The ampersand checks escaping in
    // attributes.
    FontTableEntry odd;
    odd.name = "A & B";
    odd.description.charset = 0x86;
    const std::string xml = FontTableXml({times, odd});
    // One unbroken string, so an extra or misplaced child also fails. Numbers are padded
    // upper-case hex: 0x1FF becomes 000001FF, and charset 0 becomes 00.
    EXPECT_NE(xml.find("<w:font w:name=\"Times New Roman\"><w:altName w:val=\"Liberation Serif\"/>"
                       "<w:panose1 w:val=\"02020603050405020304\"/><w:charset w:val=\"00\"/>"
                       "<w:family w:val=\"roman\"/><w:pitch w:val=\"variable\"/>"
                       "<w:sig w:usb0=\"E0000AFF\" w:usb1=\"00000000\" w:usb2=\"00000000\" w:usb3=\"00000000\" "
                       "w:csb0=\"000001FF\" w:csb1=\"00000000\"/>"
                       "<w:embedRegular r:id=\"rId1\" w:fontKey=\"{FFEEDDCC-BBAA-9988-7766-554433221100}\"/>"
                       "<w:embedBold r:id=\"rId2\" w:fontKey=\"{00112233-4455-6677-8899-AABBCCDDEEFF}\"/>"
                       "</w:font>"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<w:font w:name=\"A &amp; B\"><w:charset w:val=\"86\"/><w:family w:val=\"auto\"/>"
                       "<w:pitch w:val=\"variable\"/></w:font></w:fonts>"),
              std::string::npos)
        << xml;
    // Position 0, because an XML declaration is only allowed at the very start of a document.
    EXPECT_EQ(xml.find("<?xml"), 0u);
}

}  // namespace
}  // namespace lexaro
