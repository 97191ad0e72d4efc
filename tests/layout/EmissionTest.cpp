#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "docx/DocumentPart.h"
#include "docx/PageEmission.h"
#include "Records.h"

using namespace lexaro;
using lexaro_test::Glyphs;

namespace {

std::string Emit(std::vector<CharRecord> records, bool lastPage = true, int page = 1) {
    EmissionState state;
    state.lastPageFlag = lastPage;
    XmlWriter xml;
    std::vector<PageGraphic> pictures;
    EmitPage(state, page, records, xml, pictures);
    return xml.take();
}

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// A section break's paragraph: one point high, then the section's properties.
const std::string kBreakParagraph =
    "<w:p><w:pPr><w:spacing w:before=\"0\" w:after=\"0\" w:line=\"20\" w:lineRule=\"exact\"/><w:sectPr>";

std::vector<CharRecord> OneLine(const std::string& text, double x = 72, double baseline = 100) {
    std::vector<CharRecord> records;
    Glyphs().add(records, text, x, baseline);
    return records;
}

// A font no reader has a face for: its runs keep the PDF's own spacing, as
// the tests of run properties, gap spaces and tabs below expect (the spacing
// from a face's advances has tests of its own).
const char kNoFace[] = "Faceless Test Sans";

Glyphs Faceless() {
    Glyphs g;
    g.fontName = kNoFace;
    return g;
}

std::vector<CharRecord> FacelessLine(const std::string& text, double x = 72, double baseline = 100) {
    std::vector<CharRecord> records;
    Faceless().add(records, text, x, baseline);
    return records;
}

}  // namespace

// The first line's space before and exact height put the reader's baseline
// (four fifths down the line) on the PDF's: no spacer paragraphs.
TEST(EmitPage, FirstLineIsPlacedByItsBaseline) {
    std::vector<CharRecord> records;
    Glyphs g;
    g.fontSize = 12;
    g.add(records, "Top", 72, 81);
    const std::string xml = Emit(records);
    EXPECT_EQ(Count(xml, "<w:p>"), 1) << xml;
    EXPECT_NE(xml.find("<w:spacing w:before=\"1428\" w:after=\"0\" w:line=\"240\" w:lineRule=\"exact\"/>"),
              std::string::npos)
        << xml;
    // Glyphs of 12 points: their one run and the paragraph mark.
    EXPECT_EQ(Count(xml, "<w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/>"), 1 + 1);
    EXPECT_NE(xml.find("<w:t>Top</w:t>"), std::string::npos);
    EXPECT_NE(xml.find("<w:ind w:left=\"1440\"/>"), std::string::npos);
}

// Lines follow each other by their baselines' distance: 14 points from a
// 10-point line to the next is 4 points of space and the next line's height.
TEST(EmitPage, NextLineIsPlacedFromThePreviousBaseline) {
    std::vector<CharRecord> records = OneLine("one", 72, 100);
    Glyphs().add(records, "two", 72, 114);
    const std::string xml = Emit(records);
    EXPECT_NE(xml.find("<w:spacing w:before=\"1840\" w:after=\"0\" w:line=\"200\" w:lineRule=\"exact\"/>"),
              std::string::npos)
        << xml;
    // 100 pt + a fifth of 10 pt ends the first line; 4 fifths of the next.
    EXPECT_NE(xml.find("<w:spacing w:before=\"80\" w:after=\"0\" w:line=\"200\" w:lineRule=\"exact\"/>"),
              std::string::npos)
        << xml;
}

TEST(EmitPage, WritesRunsWithTheirProperties) {
    std::vector<CharRecord> records = FacelessLine("a b");
    records[0].red = 255;
    records[0].blue = 128;
    records[0].bold = true;
    records[2].italic = true;
    records[2].horizScaling = 0.9;
    const std::string xml = Emit(records);
    // Schema order; size and black are the document defaults and left out.
    EXPECT_NE(xml.find(std::string("<w:r><w:rPr><w:rFonts w:ascii=\"") + kNoFace + "\" w:hAnsi=\"" + kNoFace +
                       "\" w:eastAsia=\"" + kNoFace + "\" w:cs=\"" + kNoFace + "\"/>"
                       "<w:b/><w:color w:val=\"FF0080\"/></w:rPr><w:t>a</w:t></w:r>"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<w:t xml:space=\"preserve\"> </w:t>"), std::string::npos);
    EXPECT_EQ(Count(xml, "xml:space"), 1);
    EXPECT_NE(xml.find("<w:i/><w:w w:val=\"90\"/></w:rPr><w:t>b</w:t>"), std::string::npos) << xml;
    EXPECT_EQ(Count(xml, "<w:w "), 1);
    EXPECT_EQ(Count(xml, "<w:r>"), 3);
}

TEST(EmitPage, EscapesTextForXml) {
    const std::string xml = Emit(OneLine("a<&>\"b"));
    EXPECT_NE(xml.find("<w:t>a&lt;&amp;&gt;&quot;b</w:t>"), std::string::npos) << xml;
}

TEST(EmitPage, SpaceRecordSpansTheGap) {
    std::vector<CharRecord> records = FacelessLine("ab");
    Faceless().add(records, "c", 88, 100);  // 6 points after b, space width 2.5
    const std::string xml = Emit(records);
    EXPECT_NE(xml.find(std::string("<w:t>ab</w:t></w:r><w:r><w:rPr><w:rFonts w:ascii=\"") + kNoFace + "\" w:hAnsi=\"" +
                       kNoFace + "\" w:eastAsia=\"" + kNoFace + "\" w:cs=\"" + kNoFace +
                       "\"/><w:spacing w:val=\"70\"/></w:rPr>"
                       "<w:t xml:space=\"preserve\"> </w:t></w:r><w:r>"),
              std::string::npos)
        << xml;
}

// A gap within half a point of a plain space keeps the words in one run.
TEST(EmitPage, NearlyPlainGapJoinsTheRun) {
    std::vector<CharRecord> records = OneLine("ab");
    Glyphs().add(records, "c", 84.3, 100);  // 2.3 points after b, space width 2.5
    const std::string xml = Emit(records);
    EXPECT_NE(xml.find("<w:t>ab c</w:t>"), std::string::npos) << xml;
    EXPECT_EQ(Count(xml, "<w:r>"), 1);
}

TEST(EmitPage, TabStopWritesItsPositionAndATabRun) {
    std::vector<CharRecord> records = FacelessLine("Intro");
    Faceless().add(records, "7", 300, 100);
    records[4].width = 100;  // a wide glyph keeps the jump within one line
    const std::string xml = Emit(records);
    EXPECT_NE(xml.find("<w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"6000\"/></w:tabs><w:spacing "),
              std::string::npos)
        << xml;
    // Run properties first, then the text, the tab and the text after it.
    EXPECT_NE(xml.find(std::string(" w:cs=\"") + kNoFace + "\"/></w:rPr><w:t>Intro</w:t><w:tab/><w:t>7</w:t></w:r>"),
              std::string::npos)
        << xml;
    EXPECT_EQ(Count(xml, "<w:r><w:tab/>"), 0);
}

// A column that starts with a blank glyph: its tab is written before the
// blank, so the tab after it goes to the next stop, not to this one.
TEST(EmitPage, BlankGlyphAfterAGapKeepsItsTab) {
    std::vector<CharRecord> records = FacelessLine("REG");
    Faceless().add(records, " 0x1F", 180, 100);
    Faceless().add(records, "RW", 300, 100);
    records[2].width = 60;  // wide glyphs keep the jumps within one line
    records[7].width = 60;
    const std::string xml = Emit(records);
    EXPECT_NE(xml.find("<w:tab w:val=\"left\" w:pos=\"3600\"/><w:tab w:val=\"left\" w:pos=\"6000\"/>"),
              std::string::npos)
        << xml;
    EXPECT_EQ(Count(xml, "<w:tab/>"), 2) << xml;
    const auto first = xml.find("<w:tab/>");
    EXPECT_LT(first, xml.find("0x1F")) << xml;
    EXPECT_LT(xml.find("0x1F"), xml.find("<w:tab/>", first + 1)) << xml;
}

TEST(EmitPage, RaisedGlyphGetsAPosition) {
    std::vector<CharRecord> records = OneLine("x");
    Glyphs small;
    small.fontSize = 6;
    small.add(records, "2", 77, 96);
    const std::string xml = Emit(records);
    EXPECT_EQ(Count(xml, "<w:position w:val=\"8\"/>"), 1) << xml;
}

TEST(EmitPage, RotatedTextGoesIntoATurnedTextBox) {
    std::vector<CharRecord> records = OneLine("up");
    for (std::size_t i = 0; i < records.size(); ++i) {
        records[i].angle = 90;  // reads downwards
        records[i].originX = 300;
        records[i].originY = 200 + 5.0 * i;
        records[i].advance = 5;
    }
    const std::string xml = Emit(records);
    EXPECT_EQ(Count(xml, "<wps:txbx><w:txbxContent>"), 1) << xml;
    EXPECT_EQ(Count(xml, "vert=\"vert\""), 1) << xml;
    EXPECT_NE(xml.find("<w:t>up</w:t>"), std::string::npos) << xml;
    EXPECT_LT(xml.find("</w:txbxContent>"), xml.find("<w:sectPr>"));
}

TEST(EmitPage, EmptyPagesWriteNothing) {
    EXPECT_EQ(Emit({}), "");
    EXPECT_EQ(Emit({}, false), "");
}

TEST(EmitPage, PageOfBlankGlyphsKeepsItsSize) {
    const std::string xml = Emit(OneLine("   "));
    EXPECT_EQ(Count(xml, "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/>"), 1) << xml;
    EXPECT_EQ(Count(xml, "<w:t"), 0) << xml;
}

TEST(EmitPage, InvisibleTextIsHidden) {
    std::vector<CharRecord> records = OneLine("ab");
    records[1].invisible = true;
    const std::string xml = Emit(records);
    EXPECT_EQ(Count(xml, "<w:vanish/>"), 1) << xml;
    EXPECT_LT(xml.find("<w:t>a</w:t>"), xml.find("<w:vanish/>"));
    EXPECT_LT(xml.find("<w:vanish/>"), xml.find("<w:t>b</w:t>"));
}

// Glyphs of an installed face take the spacing that makes the reader's
// advances (Arial's m is 0.833 em) end where the PDF's next glyph starts.
TEST(EmitPage, InstalledFaceRunsTakeTheSpacingThePdfsAdvancesNeed) {
    struct Case {
        double size, width;  // points
        const char* run;
    } cases[] = {
        {10, 8.33, "<w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:eastAsia=\"Arial\" w:cs=\"Arial\"/>"
                   "</w:rPr><w:t>mmmm</w:t>"},  // a metric twin: nothing to add
        {10, 8.83, "<w:spacing w:val=\"10\"/></w:rPr><w:t>mmmm</w:t>"},    // half a point more a letter
        {10, 7.83, "<w:spacing w:val=\"-13\"/></w:rPr><w:t>mmmm</w:t>"},   // less: 3 characters take the 4th's
        // 11 pt for 10.9: no w:w, the spacing makes up the rounded size.
        {10.9, 9.08, "<w:spacing w:val=\"-2\"/><w:sz w:val=\"22\"/><w:szCs w:val=\"22\"/></w:rPr><w:t>mmmm</w:t>"},
    };
    for (const Case& c : cases) {
        std::vector<CharRecord> records;
        Glyphs g;
        g.fontSize = c.size;
        g.glyphWidth = c.width;
        g.add(records, "mmmm", 72, 100);
        g.add(records, "X", 72 + 4 * c.width, 100);  // another run after it: italic
        records.back().italic = true;
        const std::string xml = Emit(records);
        EXPECT_EQ(Count(xml, c.run), 1) << c.width << "\n" << xml;
        EXPECT_EQ(Count(xml, "<w:w "), 0) << xml;
    }
}

TEST(EmitPage, CharacterSpacingInTwentiethsOfAPoint) {
    std::vector<CharRecord> records = FacelessLine("ab");
    for (CharRecord& r : records) r.charSpacing = 0.5;
    const std::string xml = Emit(records);
    EXPECT_EQ(Count(xml, "<w:spacing w:val=\"10\"/></w:rPr><w:t>ab</w:t>"), 1) << xml;
}

TEST(EmitPage, TwoColumnsOnTheLastPage) {
    const std::string xml = Emit(lexaro_test::TwoColumnPage(false));
    // One run per line.
    for (const char* line : {"left0", "left1", "left2", "right0", "right1", "right2"})
        EXPECT_EQ(Count(xml, std::string("<w:t>") + line + "xxx"), 1) << line;
    EXPECT_LT(xml.find("<w:t>left0"), xml.find("<w:t>right0"));
    const auto brk = xml.find("<w:r><w:br w:type=\"column\"/></w:r>");
    ASSERT_NE(brk, std::string::npos);
    EXPECT_LT(brk, xml.find("<w:t>right0"));
    EXPECT_GT(brk, xml.rfind("<w:t>left2"));
    EXPECT_EQ(Count(xml, "w:type=\"column\""), 1);
    // The body ends with the final section properties, two columns filling the page.
    const std::string tail = xml.substr(xml.rfind("<w:sectPr>"));
    EXPECT_EQ(tail,
              "<w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/>"
              "<w:pgMar w:top=\"0\" w:right=\"0\" w:bottom=\"0\" w:left=\"0\" w:header=\"0\" w:footer=\"0\" "
              "w:gutter=\"0\"/>"
              "<w:cols w:num=\"2\" w:equalWidth=\"0\"><w:col w:w=\"5870\" w:space=\"530\"/>"
              "<w:col w:w=\"5840\"/></w:cols></w:sectPr>");
    EXPECT_EQ(Count(xml, "<w:sectPr>"), 1);
}

TEST(EmitPage, HeadingBelowColumnsStartsAContinuousSection) {
    const std::string last = Emit(lexaro_test::TwoColumnPage(true));
    EXPECT_EQ(Count(last, "<w:sectPr>"), 2);
    // First section: a new-page break paragraph with two columns; the final
    // properties continue on the same page with one column.
    const auto firstBreak = last.find(kBreakParagraph + "<w:pgSz");
    ASSERT_NE(firstBreak, std::string::npos);
    EXPECT_LT(last.find("<w:cols w:num=\"2\""), last.rfind("<w:sectPr>"));
    const std::string tail = last.substr(last.rfind("<w:sectPr>"));
    EXPECT_EQ(tail.find("<w:sectPr><w:type w:val=\"continuous\"/><w:pgSz"), 0u) << tail;
    EXPECT_EQ(tail.find("w:cols"), std::string::npos);

    const std::string middle = Emit(lexaro_test::TwoColumnPage(true), false);
    EXPECT_EQ(Count(middle, kBreakParagraph), 2);
    EXPECT_EQ(Count(middle, "<w:type w:val=\"continuous\"/>"), 1);
    EXPECT_EQ(middle.find(kBreakParagraph + "<w:type"), middle.rfind(kBreakParagraph));
    EXPECT_EQ(middle.substr(middle.size() - 25), "</w:sectPr></w:pPr></w:p>");
}

// A run that stops after a page that was not the last one still ends with
// its final section properties and no empty section.
TEST(EmitPage, SealedDocumentEndsWithTheFinalSection) {
    const std::string path = ::testing::TempDir() + "lexaro_seal_document.xml";
    ASSERT_TRUE(DocumentPart::create(path));
    ASSERT_TRUE(DocumentPart::append(path, Emit(OneLine("first"), false, 1)));
    ASSERT_TRUE(DocumentPart::append(path, Emit(lexaro_test::TwoColumnPage(false), false, 2)));
    ASSERT_TRUE(DocumentPart::seal(path));
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const std::string xml = text.str();
    std::remove(path.c_str());
    const std::string end = "</w:cols></w:sectPr></w:body></w:document>";
    ASSERT_GE(xml.size(), end.size());
    EXPECT_EQ(xml.substr(xml.size() - end.size()), end);
    EXPECT_EQ(Count(xml, "<w:sectPr>"), 2);
    EXPECT_EQ(Count(xml, kBreakParagraph), 1);
    EXPECT_NE(xml.find("xx</w:t></w:r></w:p><w:sectPr>"), std::string::npos);
}

// A line far down a poster-sized page: the space the schema's largest space
// before cannot hold goes into an empty paragraph of exact height ahead of it.
TEST(EmitPage, LineFarDownATallPageGetsAGapParagraph) {
    std::vector<CharRecord> records = OneLine("low", 72, 2900);
    for (CharRecord& r : records) r.pageHeight = 3000;
    const std::string xml = Emit(records);
    // 2900 pt less the line's 8-point ascent: 57840 twips of room.
    EXPECT_NE(xml.find("<w:p><w:pPr><w:spacing w:before=\"0\" w:after=\"0\" w:line=\"26160\" w:lineRule=\"exact\"/>"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<w:spacing w:before=\"31680\" w:after=\"0\" w:line=\"200\" w:lineRule=\"exact\"/>"),
              std::string::npos)
        << xml;
}
