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

std::vector<CharRecord> OneLine(const std::string& text, double x = 72, double baseline = 100) {
    std::vector<CharRecord> records;
    Glyphs().add(records, text, x, baseline);
    return records;
}

}  // namespace

TEST(EmitPage, SpacersFillTheGapAboveTheFirstLine) {
    std::vector<CharRecord> records;
    Glyphs g;
    g.fontSize = 12;
    g.add(records, "Top", 72, 81);  // yMin = 81 - 9 = 72
    const std::string xml = Emit(records);
    EXPECT_EQ(Count(xml, "w:line=\"200\""), 7);
    // Spacer marks are at the document's default size: no w:sz of their own.
    EXPECT_EQ(Count(xml, "<w:sz "), 2);
    EXPECT_EQ(Count(xml, "w:eastAsia=\"宋体\""), 7);
    EXPECT_NE(xml.find("<w:spacing w:before=\"40\" w:after=\"0\" w:line=\"240\" w:lineRule=\"exact\"/>"),
              std::string::npos)
        << xml;
    // Glyphs of 12 points: their one run and the paragraph mark.
    EXPECT_EQ(Count(xml, "<w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/>"), 1 + 1);
    EXPECT_NE(xml.find("<w:t>Top</w:t>"), std::string::npos);
    EXPECT_NE(xml.find("<w:ind w:left=\"1440\"/>"), std::string::npos);
}

TEST(EmitPage, WritesRunsWithTheirProperties) {
    std::vector<CharRecord> records = OneLine("a b");
    records[0].red = 255;
    records[0].blue = 128;
    records[0].bold = true;
    records[2].italic = true;
    records[2].horizScaling = 0.9;
    const std::string xml = Emit(records);
    // Schema order; size and black are the document defaults and left out.
    EXPECT_NE(xml.find("<w:r><w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:eastAsia=\"Arial\" w:cs=\"Arial\"/>"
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
    std::vector<CharRecord> records = OneLine("ab");
    Glyphs().add(records, "c", 88, 100);  // 6 points after b, space width 2.5
    const std::string xml = Emit(records);
    EXPECT_NE(xml.find("<w:t>ab</w:t></w:r><w:r><w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" "
                       "w:eastAsia=\"Arial\" w:cs=\"Arial\"/><w:spacing w:val=\"70\"/></w:rPr>"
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
    std::vector<CharRecord> records = OneLine("Intro");
    Glyphs().add(records, "7", 300, 100);
    records[4].width = 100;  // a wide glyph keeps the jump within one line
    const std::string xml = Emit(records);
    EXPECT_NE(xml.find("<w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"6000\"/></w:tabs><w:spacing "),
              std::string::npos)
        << xml;
    // Run properties first, then the text, the tab and the text after it.
    EXPECT_NE(xml.find(" w:cs=\"Arial\"/></w:rPr><w:t>Intro</w:t><w:tab/><w:t>7</w:t></w:r>"), std::string::npos)
        << xml;
    EXPECT_EQ(Count(xml, "<w:r><w:tab/>"), 0);
}

TEST(EmitPage, RaisedGlyphGetsAPosition) {
    std::vector<CharRecord> records = OneLine("x");
    Glyphs small;
    small.fontSize = 6;
    small.add(records, "2", 77, 96);
    const std::string xml = Emit(records);
    EXPECT_EQ(Count(xml, "<w:position w:val=\"8\"/>"), 1) << xml;
}

TEST(EmitPage, RotatedTextAndEmptyPagesWriteNothing) {
    std::vector<CharRecord> records = OneLine("up");
    for (CharRecord& r : records) r.angle = 270;
    EXPECT_EQ(Emit(records), "");
    EXPECT_EQ(Emit({}), "");
    EXPECT_EQ(Emit({}, false), "");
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
    const auto firstBreak = last.find("<w:p><w:pPr><w:sectPr><w:pgSz");
    ASSERT_NE(firstBreak, std::string::npos);
    EXPECT_LT(last.find("<w:cols w:num=\"2\""), last.rfind("<w:sectPr>"));
    const std::string tail = last.substr(last.rfind("<w:sectPr>"));
    EXPECT_EQ(tail.find("<w:sectPr><w:type w:val=\"continuous\"/><w:pgSz"), 0u) << tail;
    EXPECT_EQ(tail.find("w:cols"), std::string::npos);

    const std::string middle = Emit(lexaro_test::TwoColumnPage(true), false);
    EXPECT_EQ(Count(middle, "<w:p><w:pPr><w:sectPr>"), 2);
    EXPECT_EQ(Count(middle, "<w:type w:val=\"continuous\"/>"), 1);
    EXPECT_EQ(middle.find("<w:p><w:pPr><w:sectPr><w:type"), middle.rfind("<w:p><w:pPr><w:sectPr>"));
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
    EXPECT_EQ(Count(xml, "<w:p><w:pPr><w:sectPr>"), 1);
    EXPECT_NE(xml.find("xx</w:t></w:r></w:p><w:sectPr>"), std::string::npos);
}
