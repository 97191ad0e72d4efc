#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "docx/RunningParts.h"

using namespace lexaro;

namespace {

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const char kMargins[] =
    "<w:pgMar w:top=\"0\" w:right=\"0\" w:bottom=\"0\" w:left=\"0\" w:header=\"0\" w:footer=\"0\" w:gutter=\"0\"/>";

// A page: its head (candidate 0), a body paragraph, its footer (candidate
// 1, or 2 on odd pages), then the page's section properties.
std::string Page(int page, const std::string& padding) {
    PageRunning running;
    running.head = 0;
    running.headTop = 600;
    running.headBottom = 840;
    running.foot = page % 2 ? 2 : 1;
    running.footTop = 16000;
    running.footBottom = 16240;
    running.pageHeight = 16838;
    std::string xml = RunningStartMarker(0) + "<w:p><w:r><w:t>Head</w:t></w:r></w:p>" + kRunningEndMarker;
    xml += "<w:p><w:r><w:t>Body " + std::to_string(page) + padding + "</w:t></w:r></w:p>";
    xml += RunningStartMarker(running.foot) + "<w:p><w:r><w:t>Foot</w:t></w:r></w:p>" + kRunningEndMarker;
    xml += std::string("<w:p><w:pPr><w:sectPr>") + kReferencesMarker + PageRunningMarker(running) +
           "<w:pgSz w:w=\"11906\" w:h=\"16838\"/>" + kMargins + "</w:sectPr></w:pPr></w:p>";
    return xml;
}

std::string Apply(const std::string& document, int head, int foot) {
    const std::string path = testing::TempDir() + "running-document.xml";
    std::ofstream(path, std::ios::binary) << document;
    EXPECT_TRUE(ApplyRunningParts(path, head, foot));
    const std::string result = ReadFile(path);
    std::remove(path.c_str());
    return result;
}

}  // namespace

// The kept head leaves every page, the other candidates stay as body text,
// the pages get the head's margins, the first section the references, and
// no marker is left; also when markers straddle the reading chunks.
TEST(ApplyRunningParts, KeptCandidatesLeaveTheBody) {
    for (std::size_t padding : {std::size_t{0}, std::size_t{4999}}) {
        std::string document = "<w:document><w:body>";
        const int pages = padding ? 600 : 3;  // 600 pages of 5 kB: past a megabyte
        for (int p = 1; p <= pages; ++p) document += Page(p, std::string(padding, 'x'));
        document += "</w:body></w:document>";
        const std::string out = Apply(document, 0, 1);
        EXPECT_EQ(Count(out, "lexaro-"), 0) << padding;
        EXPECT_EQ(Count(out, ">Head<"), 0) << padding;
        EXPECT_EQ(Count(out, ">Foot<"), pages / 2 + pages % 2) << padding;  // the odd pages' other footer
        EXPECT_EQ(Count(out, ">Body "), pages) << padding;
        EXPECT_EQ(Count(out, "<w:headerReference w:type=\"default\" r:id=\"rIdLexaroHeader\"/>"), 1);
        EXPECT_EQ(Count(out, "<w:footerReference"), 1);
        EXPECT_EQ(Count(out, "<w:pgMar w:top=\"840\" w:right=\"0\" w:bottom=\"838\" w:left=\"0\" w:header=\"600\" "
                             "w:footer=\"598\" w:gutter=\"0\"/>"),
                  pages / 2);
        EXPECT_EQ(Count(out, "<w:pgMar w:top=\"840\" w:right=\"0\" w:bottom=\"0\" w:left=\"0\" w:header=\"600\" "
                             "w:footer=\"0\" w:gutter=\"0\"/>"),
                  pages / 2 + pages % 2);
        EXPECT_EQ(out.substr(out.size() - 22), "</w:body></w:document>");
    }
}

TEST(ApplyRunningParts, NothingKeptOnlyDropsTheMarkers) {
    const std::string out = Apply("<w:body>" + Page(1, "") + "</w:body>", -1, -1);
    EXPECT_EQ(Count(out, "lexaro-"), 0);
    EXPECT_EQ(Count(out, ">Head<"), 1);
    EXPECT_EQ(Count(out, "Reference"), 0);
    EXPECT_EQ(Count(out, kMargins), 1);
}

TEST(WithPageField, TheLastNumberBecomesThePageField) {
    const std::string p = "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>Report 2024, page 17 of 90</w:t></w:r>"
                          "<w:r><w:t>x</w:t></w:r></w:p>";
    const std::string out = WithPageField(p);
    EXPECT_NE(out.find("<w:t xml:space=\"preserve\">Report 2024, page 17 of </w:t></w:r>"), std::string::npos) << out;
    EXPECT_NE(out.find("<w:r><w:rPr><w:b/></w:rPr><w:instrText xml:space=\"preserve\"> PAGE </w:instrText></w:r>"),
              std::string::npos);
    EXPECT_NE(out.find("<w:t>90</w:t></w:r>"), std::string::npos);
    EXPECT_NE(out.find("<w:t xml:space=\"preserve\"></w:t></w:r><w:r><w:t>x</w:t></w:r></w:p>"), std::string::npos);
    EXPECT_EQ(WithPageField("<w:p><w:r><w:t>No number</w:t></w:r></w:p>"),
              "<w:p><w:r><w:t>No number</w:t></w:r></w:p>");
}
