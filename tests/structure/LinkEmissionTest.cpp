#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "docx/PageEmission.h"
#include "docx/RunWriter.h"
#include "docx/StructureEmission.h"
#include "layout/PageLayout.h"
#include "Records.h"

using namespace lexaro;
using lexaro_test::Glyphs;

namespace {

// Three lines, 20 points apart: "first", "second", "third" at baselines 100, 120, 140.
std::vector<CharRecord> ThreeLines() {
    std::vector<CharRecord> records;
    Glyphs g;
    g.add(records, "first", 72, 100);
    g.add(records, "second", 72, 120);
    g.add(records, "third", 72, 140);
    return records;
}

std::string Emit(std::vector<CharRecord> records, const PageStructure& structure) {
    EmissionState state;
    state.lastPageFlag = true;
    state.structure = &structure;
    XmlWriter xml;
    std::vector<PageGraphic> pictures;
    EmitPage(state, 1, records, xml, pictures);
    return xml.take();
}

PageAnchor Anchor(double top, const std::string& name, int id, int level) {
    PageAnchor a;
    a.top = top;
    a.name = name;
    a.id = id;
    a.outlineLevel = level;
    return a;
}

// The text of the paragraph that holds `marker`.
std::string ParagraphWith(const std::string& xml, const std::string& marker) {
    const auto at = xml.find(marker);
    if (at == std::string::npos) return std::string();
    const auto begin = xml.rfind("<w:p>", at);
    const auto end = xml.find("</w:p>", at);
    return xml.substr(begin, end - begin);
}

std::string TextOf(const std::string& xml) {
    std::string text;
    for (auto at = xml.find("<w:t"); at != std::string::npos; at = xml.find("<w:t", at + 1)) {
        if (xml.compare(at, 5, "<w:t>") != 0 && xml.compare(at, 5, "<w:t ") != 0) continue;
        const auto open = xml.find('>', at) + 1;
        text += xml.substr(open, xml.find("</w:t>", open) - open);
    }
    return text;
}

}  // namespace

TEST(AnchorsByLine, EachBookmarkGoesToTheLineAtOrBelowItsTop) {
    std::vector<CharRecord> records = ThreeLines();
    const PageLayout layout = LayoutPage(records);
    ASSERT_EQ(layout.lines.size(), 3u);
    const struct {
        double top;
        const char* line;
    } cases[] = {
        {-1, "first"},    // no top: the page's first line
        {0, "first"},     // above everything
        {95, "first"},    // inside the first line
        {105, "second"},  // between the first and second line
        {121, "second"},  // just past the second line's bottom, within the slack
        {500, "third"},   // below everything: the lowest line
    };
    for (const auto& c : cases) {
        const std::vector<PageAnchor> anchors = {Anchor(c.top, "a", 1, -1)};
        const auto byLine = AnchorsByLine(layout, anchors);
        std::string text;
        for (std::size_t i = 0; i < byLine.size(); ++i)
            if (!byLine[i].empty())
                for (std::size_t g : layout.lines[i].glyphs) text += records[g].text;
        EXPECT_EQ(text, c.line) << c.top;
    }
}

TEST(EmitPage, BookmarksAndOutlineLevelsMarkTheirLines) {
    PageStructure s;
    s.anchors = {Anchor(-1, "_Lx1", 7, 2), Anchor(105, "_Lx1_105", 8, -1), Anchor(106, "_Lx1_106", 9, 0)};
    const std::string xml = Emit(ThreeLines(), s);
    const std::string first = ParagraphWith(xml, "w:name=\"_Lx1\"");
    EXPECT_EQ(TextOf(first), "first");
    EXPECT_NE(first.find("<w:outlineLvl w:val=\"2\"/>"), std::string::npos);
    EXPECT_NE(first.find("<w:bookmarkEnd w:id=\"7\"/>"), std::string::npos);
    // Two bookmarks on one line: the shallower outline level wins.
    const std::string second = ParagraphWith(xml, "w:name=\"_Lx1_105\"");
    EXPECT_EQ(TextOf(second), "second");
    EXPECT_NE(second.find("w:name=\"_Lx1_106\""), std::string::npos);
    EXPECT_NE(second.find("<w:outlineLvl w:val=\"0\"/>"), std::string::npos);
    // Schema order: the level after w:jc, before the paragraph mark's run properties.
    EXPECT_LT(second.find("<w:jc "), second.find("<w:outlineLvl"));
    EXPECT_LT(second.find("<w:outlineLvl"), second.find("<w:rPr>"));
    EXPECT_EQ(ParagraphWith(xml, ">third<").find("outlineLvl"), std::string::npos);
}

TEST(EmitPage, GlyphsInsideALinkRectangleShareOneHyperlink) {
    PageStructure s;
    LinkSpan web;  // "eco" of "second": x 77..92, on the second line
    web.x0 = 76;
    web.x1 = 93;
    web.y0 = 110;
    web.y1 = 123;
    web.relationshipId = "rIDLink1";
    LinkSpan inside;  // all of "third"
    inside.x0 = 70;
    inside.x1 = 200;
    inside.y0 = 130;
    inside.y1 = 143;
    inside.anchor = "_Lx2_50";
    s.links = {web, inside};
    const std::string xml = Emit(ThreeLines(), s);

    const std::string second = ParagraphWith(xml, ">second<").empty() ? ParagraphWith(xml, "rIDLink1")
                                                                      : ParagraphWith(xml, ">second<");
    const auto open = second.find("<w:hyperlink r:id=\"rIDLink1\"");
    ASSERT_NE(open, std::string::npos) << second;
    const auto close = second.find("</w:hyperlink>", open);
    EXPECT_EQ(TextOf(second.substr(open, close - open)), "eco");
    EXPECT_EQ(TextOf(second), "second");  // no glyph lost or doubled

    const std::string third = ParagraphWith(xml, "w:anchor=\"_Lx2_50\"");
    const auto start = third.find("<w:hyperlink w:anchor=\"_Lx2_50\"");
    ASSERT_NE(start, std::string::npos);
    EXPECT_EQ(TextOf(third.substr(start, third.find("</w:hyperlink>") - start)), "third");
    const std::string first = ParagraphWith(xml, ">first<");
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.find("hyperlink"), std::string::npos);
}

TEST(EmitPage, WithoutStructureTheOutputIsUnchanged) {
    std::vector<CharRecord> a = ThreeLines(), b = ThreeLines();
    EmissionState plain;
    plain.lastPageFlag = true;
    XmlWriter x1;
    std::vector<PageGraphic> none;
    EmitPage(plain, 1, a, x1, none);
    EXPECT_EQ(x1.take(), Emit(b, PageStructure()));
}

TEST(RunWriter, LinkWrapsTheRunsAddedWhileItIsSet) {
    XmlWriter xml;
    RunWriter runs(xml);
    RunStyle plain;
    RunStyle bold;
    bold.bold = true;
    const RunLink web{"rIDLink1", ""};
    const RunLink same{"rIDLink1", ""};
    const RunLink inside{"", "_Lx2"};
    runs.add(plain, "a");
    runs.setLink(&web);
    runs.add(plain, "b");
    runs.setLink(&same);  // an equal link continues the hyperlink and its run
    runs.add(plain, "c");
    runs.add(bold, "d");  // a new style: a new run in the same hyperlink
    runs.setLink(&inside);
    runs.add(plain, "e");
    runs.setLink(nullptr);
    runs.add(plain, "f");
    runs.setLink(&web);
    runs.setLink(nullptr);  // a link without text writes nothing
    runs.flush();
    const std::string out = xml.take();
    const std::string r = "<w:r><w:t>";
    // Linked runs take the hyperlink character style, first in w:rPr.
    const std::string l = "<w:r><w:rPr><w:rStyle w:val=\"Hyperlink\"/></w:rPr><w:t>";
    const std::string b = "<w:r><w:rPr><w:rStyle w:val=\"Hyperlink\"/><w:b/></w:rPr><w:t>";
    EXPECT_EQ(out, r + "a</w:t></w:r><w:hyperlink r:id=\"rIDLink1\" w:history=\"1\">" + l + "bc</w:t></w:r>" + b +
                       "d</w:t></w:r></w:hyperlink><w:hyperlink w:anchor=\"_Lx2\" w:history=\"1\">" + l +
                       "e</w:t></w:r></w:hyperlink>" + r + "f</w:t></w:r>");
}
