/*
 * These tests build small WordprocessingML bodies, with markers around the candidate heads and
 * footers and inside each page's section properties, and check how those bodies are rewritten. The
 * page builders produce the input text, and the two Apply helpers put it through ApplyRunningParts
 * by way of a temporary file, since that function rewrites a file in place. The tests then count
 * or search for exact pieces of XML in what comes back, so attribute order and spacing matter. The
 * remaining tests pass plain strings to the functions that find a page number, fold it into a key
 * or turn it into a field.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "docx/RunningParts.h"

using namespace lexaro;

namespace {

// Counts matches that do not overlap, since the search resumes after the whole match. The part
// must not be empty: an empty one is found again at the same place and the loop would not end.
int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// Reads in binary so that line ends reach the comparisons unchanged. A file that cannot be opened
// gives an empty string, not an error.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// All margins start at zero, so any other value in the output was put there by the rewrite. Tests
// also search for this exact text to see that a page's margins were left alone.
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
    // The foot's positions count from the top of the page but margins count from the nearer edge,
    // so the height is needed to convert them: 16838 - 16000 = 838 for the bottom margin and 16838
    // - 16240 = 598 for the footer distance.
    running.pageHeight = 16838;
    std::string xml = RunningStartMarker(0) + "<w:p><w:r><w:t>Head</w:t></w:r></w:p>" + kRunningEndMarker;
    xml += "<w:p><w:r><w:t>Body " + std::to_string(page) + padding + "</w:t></w:r></w:p>";
    xml += RunningStartMarker(running.foot) + "<w:p><w:r><w:t>Foot</w:t></w:r></w:p>" + kRunningEndMarker;
    // Every page built here carries the references marker, so a test that finds one reference in
    // the whole output also shows that the later markers were dropped without being filled in.
    xml += std::string("<w:p><w:pPr><w:sectPr>") + kReferencesMarker + PageRunningMarker(running) +
           "<w:pgSz w:w=\"11906\" w:h=\"16838\"/>" + kMargins + "</w:sectPr></w:pPr></w:p>";
    return xml;
}

// Takes the candidate numbers of the head and footer to keep, with -1 for none, and returns the
// rewritten document.
std::string Apply(const std::string& document, int head, int foot) {
    const std::string path = testing::TempDir() + "running-document.xml";
    // The stream is a temporary that closes at the end of this statement, so the whole document is
    // on disk before ApplyRunningParts opens the path.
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
        // Footer 1 is kept and sits on even pages, so only those lose their footer. With three
        // pages, pages 1 and 3 still show theirs: 3 / 2 + 3 % 2 = 2.
        EXPECT_EQ(Count(out, ">Foot<"), pages / 2 + pages % 2) << padding;  // the odd pages' other footer
        EXPECT_EQ(Count(out, ">Body "), pages) << padding;
        EXPECT_EQ(Count(out, "<w:headerReference w:type=\"default\" r:id=\"rIdLexaroHeader\"/>"), 1);
        EXPECT_EQ(Count(out, "<w:footerReference"), 1);
        // Even pages lose both parts. The top margin is the head's bottom, 840, and the header
        // distance its top, 600; the other two values are measured up from the page's lower edge.
        EXPECT_EQ(Count(out, "<w:pgMar w:top=\"840\" w:right=\"0\" w:bottom=\"838\" w:left=\"0\" w:header=\"600\" "
                             "w:footer=\"598\" w:gutter=\"0\"/>"),
                  pages / 2);
        // Odd pages lose only the head. Their footer is still body text, so the bottom margin and
        // footer distance stay 0 to leave it room.
        EXPECT_EQ(Count(out, "<w:pgMar w:top=\"840\" w:right=\"0\" w:bottom=\"0\" w:left=\"0\" w:header=\"600\" "
                             "w:footer=\"0\" w:gutter=\"0\"/>"),
                  pages / 2 + pages % 2);
        // The closing tags are 22 characters long. They come after the last marker, so this shows
        // that the tail of the file is copied too.
        EXPECT_EQ(out.substr(out.size() - 22), "</w:body></w:document>");
    }
}

TEST(ApplyRunningParts, NothingKeptOnlyDropsTheMarkers) {
    const std::string out = Apply("<w:body>" + Page(1, "") + "</w:body>", -1, -1);
    EXPECT_EQ(Count(out, "lexaro-"), 0);
    EXPECT_EQ(Count(out, ">Head<"), 1);
    // The bare word matches header and footer references alike.
    EXPECT_EQ(Count(out, "Reference"), 0);
    EXPECT_EQ(Count(out, kMargins), 1);
}

// The run is split around its last number, 90, whatever the words beside it say. The pieces before
// it, the field and the piece after it become runs of their own, and the field's run repeats the
// bold property so that the number keeps its look.
TEST(WithPageField, TheLastNumberBecomesThePageField) {
    const std::string p = "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>Report 2024, page 17 of 90</w:t></w:r>"
                          "<w:r><w:t>x</w:t></w:r></w:p>";
    const std::string out = WithPageField(p);
    EXPECT_NE(out.find("<w:t xml:space=\"preserve\">Report 2024, page 17 of </w:t></w:r>"), std::string::npos) << out;
    EXPECT_NE(out.find("<w:r><w:rPr><w:b/></w:rPr><w:instrText xml:space=\"preserve\"> PAGE </w:instrText></w:r>"),
              std::string::npos);
    // The old number stays as the field's stored result, which is what shows until the field is
    // updated.
    EXPECT_NE(out.find("<w:t>90</w:t></w:r>"), std::string::npos);
    // Nothing follows the number in its run, yet an empty text run is still written after the
    // field. The next run is passed through untouched.
    EXPECT_NE(out.find("<w:t xml:space=\"preserve\"></w:t></w:r><w:r><w:t>x</w:t></w:r></w:p>"), std::string::npos);
    EXPECT_EQ(WithPageField("<w:p><w:r><w:t>No number</w:t></w:r></w:p>"),
              "<w:p><w:r><w:t>No number</w:t></w:r></w:p>");
}

TEST(FindRunningNumber, ReadsThePrintedNumberOfAHeadOrFooter) {
    struct Case {
        const char* text;
        int value;
        PageNumberFormat format;
        const char* number;
    };
    // Where a text holds several numbers the last one is expected: 90 and not 7 or 2024, 23 and
    // not IV. Digits may touch letters, as in "p12", but a roman numeral has to be a whole word in
    // one case. The last literal is split in two because a hex escape takes in every hex digit
    // after it, and the "b" and "e" of "ber" are hex digits.
    const Case cases[] = {
        {"Page 12", 12, PageNumberFormat::Decimal, "12"},
        {"xiv", 14, PageNumberFormat::LowerRoman, "xiv"},
        {"Annex II", 2, PageNumberFormat::UpperRoman, "II"},
        {"iv | Preface", 4, PageNumberFormat::LowerRoman, "iv"},
        {"Chapter IV - 23", 23, PageNumberFormat::Decimal, "23"},
        {"Report 2024, page 7 of 90", 90, PageNumberFormat::Decimal, "90"},
        {"p12", 12, PageNumberFormat::Decimal, "12"},
        {"Quarterly report", -1, PageNumberFormat::Decimal, ""},
        {"Remix", -1, PageNumberFormat::Decimal, ""},     // "mix" inside a word
        {"Music to mix", -1, PageNumberFormat::Decimal, ""},  // 1009 is past any page
        {"Notes Iv", -1, PageNumberFormat::Decimal, ""},  // mixed case is a word
        {"iiii", -1, PageNumberFormat::Decimal, ""},      // not how a numeral is written
        {"Seite 4 \xC3\xBC" "ber", 4, PageNumberFormat::Decimal, "4"},
    };
    for (const Case& c : cases) {
        const RunningNumber n = FindRunningNumber(c.text);
        EXPECT_EQ(n.value, c.value) << c.text;
        // A value of -1 means no number, so the format and number columns of those rows are only
        // fillers.
        if (n.value < 0) continue;
        EXPECT_EQ(n.format, c.format) << c.text;
        // The position and size are byte offsets into the text, ready to be used with substr.
        EXPECT_EQ(std::string(c.text).substr(n.at, n.size), c.number) << c.text;
    }
}

TEST(FoldRunningText, OneKeyWhateverThePagesNumber) {
    EXPECT_EQ(FoldRunningText("Page 12"), FoldRunningText("Page 7"));
    EXPECT_EQ(FoldRunningText("Field notes xiv"), FoldRunningText("Field notes v"));
    EXPECT_EQ(FoldRunningText("Field notes xiv"), "Field notes #");
    // Every number is folded, the year as well as the page, while a number spelled out in letters
    // stays and keeps two texts apart.
    EXPECT_EQ(FoldRunningText("Report 2024, page 7"), "Report #, page #");
    EXPECT_NE(FoldRunningText("Chapter one 4"), FoldRunningText("Chapter two 4"));
}

namespace {

// A page whose footer (candidate 1) prints number in format; page is its index.
std::string NumberedPage(int page, int number, PageNumberFormat format, bool starts = true) {
    PageRunning running;
    // A negative number makes a page with no footer at all: no candidate is named here and no
    // footer paragraph is written below.
    running.foot = number >= 0 ? 1 : -1;
    running.footTop = 16000;
    running.footBottom = 16240;
    running.pageHeight = 16838;
    running.page = page;
    running.starts = starts ? 1 : 0;
    running.footNumber = number;
    running.footFormat = static_cast<int>(format);
    std::string xml = "<w:p><w:r><w:t>Body</w:t></w:r></w:p>";
    if (number >= 0)
        xml += RunningStartMarker(1) + "<w:p><w:r><w:t>" + std::to_string(number) + "</w:t></w:r></w:p>" +
               kRunningEndMarker;
    // Only page 0 gets the references marker and the title page marker. The latter follows the
    // margins because the title page element has to come after them in the section properties.
    xml += std::string("<w:p><w:pPr><w:sectPr>") + (page == 0 ? kReferencesMarker : "") +
           PageRunningMarker(running) + "<w:pgSz w:w=\"11906\" w:h=\"16838\"/>" + kMargins +
           (page == 0 ? kTitlePageMarker : "") + "</w:sectPr></w:pPr></w:p>";
    return xml;
}

// Same steps as the overload above, but with the full choice, so that a test can also ask for
// numbering, a bare first page and separate even parts.
std::string Apply(const std::string& document, const RunningChoice& choice) {
    const std::string path = testing::TempDir() + "running-choice.xml";
    std::ofstream(path, std::ios::binary) << document;
    EXPECT_TRUE(ApplyRunningParts(path, choice));
    const std::string result = ReadFile(path);
    std::remove(path.c_str());
    return result;
}

// The section properties of each page, in order.
std::vector<std::string> Sections(const std::string& document) {
    std::vector<std::string> found;
    // Each piece runs from the opening tag up to, but not including, the closing one.
    for (std::size_t at = document.find("<w:sectPr>"); at != std::string::npos;
         at = document.find("<w:sectPr>", at + 1))
        found.push_back(document.substr(at, document.find("</w:sectPr>", at) - at));
    return found;
}

}  // namespace

// A title page, front matter in roman numerals from ii, then an excerpt
// numbered from 12: only where the count breaks does a page restart it.
TEST(ApplyRunningParts, PageNumbersThatDoNotCountFromOne) {
    using F = PageNumberFormat;
    std::string document = "<w:body>" + NumberedPage(0, -1, F::Decimal) + NumberedPage(1, 2, F::LowerRoman) +
                           NumberedPage(2, 3, F::LowerRoman) + NumberedPage(3, 12, F::Decimal) +
                           NumberedPage(4, 13, F::Decimal) + NumberedPage(5, 14, F::Decimal, false) +
                           NumberedPage(6, 20, F::Decimal, false) + "</w:body>";
    RunningChoice choice;
    choice.foot = 1;
    choice.footNumbered = true;
    choice.firstPageBare = true;
    const std::vector<std::string> sections = Sections(Apply(document, choice));
    // Stops the test on a mismatch, since the loop below uses the section index to read a table of
    // seven entries.
    ASSERT_EQ(sections.size(), 7u);
    // Section 1 starts at 2 because the page before it has no number. Section 2 goes on to 3 and
    // needs no start, but repeats the format, which holds for one section only. Section 3 jumps
    // from 3 to 12 and restarts; decimal is the default and is not written. Sections 4 and 5
    // follow with 13 and 14, so they get nothing.
    const char* const numbering[] = {nullptr,
                                     "<w:pgNumType w:fmt=\"lowerRoman\" w:start=\"2\"/>",
                                     "<w:pgNumType w:fmt=\"lowerRoman\"/>",
                                     "<w:pgNumType w:start=\"12\"/>",
                                     nullptr,
                                     nullptr,
                                     nullptr};  // a section that does not start its page restarts nothing
    for (std::size_t k = 0; k < sections.size(); ++k) {
        EXPECT_EQ(Count(sections[k], "<w:pgNumType"), numbering[k] ? 1 : 0) << k << sections[k];
        if (numbering[k]) {
            EXPECT_NE(sections[k].find(numbering[k]), std::string::npos) << k << sections[k];
        }
    }
    EXPECT_NE(sections[0].find("<w:footerReference w:type=\"default\" r:id=\"rIdLexaroFooter\"/>"), std::string::npos);
    EXPECT_NE(sections[0].find("<w:footerReference w:type=\"first\" r:id=\"rIdLexaroFooterFirst\"/>"),
              std::string::npos);
    EXPECT_EQ(Count(sections[0], "<w:headerReference"), 0);
    // Page 0 has no kept footer, so its margins are unchanged and the title page element comes
    // directly after them.
    EXPECT_NE(sections[0].find(std::string(kMargins) + "<w:titlePg/>"), std::string::npos) << sections[0];

    // The same numbers as text only (a year, a chapter's number): no restarts, no title page.
    choice.footNumbered = false;
    choice.firstPageBare = false;
    const std::string plain = Apply(document, choice);
    EXPECT_EQ(Count(plain, "<w:pgNumType"), 0);
    EXPECT_EQ(Count(plain, "titlePg"), 0);
    EXPECT_EQ(Count(plain, "lexaro-"), 0);
}

TEST(ApplyRunningParts, EvenPagesReferTheirOwnParts) {
    RunningChoice choice;
    choice.head = 0;
    // The reference for even pages is still expected below, so it depends on the choice alone and
    // not on finding the candidate in the body.
    choice.evenHead = 5;  // on no page here
    choice.foot = 1;
    choice.evenFoot = 1;
    std::string document = "<w:body>";
    for (int p = 1; p <= 4; ++p) document += Page(p, "");
    document += "</w:body>";
    const std::string out = Apply(document, choice);
    EXPECT_EQ(Count(out, "<w:headerReference w:type=\"default\" r:id=\"rIdLexaroHeader\"/>"), 1);
    EXPECT_EQ(Count(out, "<w:headerReference w:type=\"even\" r:id=\"rIdLexaroHeaderEven\"/>"), 1);
    EXPECT_EQ(Count(out, "<w:footerReference w:type=\"even\" r:id=\"rIdLexaroFooterEven\"/>"), 1);
    EXPECT_EQ(Count(out, "first"), 0);
    // Page's odd pages have footer 2, which is not kept and stays in the body.
    EXPECT_EQ(Count(out, ">Foot<"), 2);
    // Head 0 is chosen as the default head, yet it leaves the even pages as well.
    EXPECT_EQ(Count(out, ">Head<"), 0);
}

TEST(WithPageField, TheNamedNumberBecomesThePageField) {
    const std::string p = "<w:p><w:r><w:t>xiv | Field notes on the mill xiv</w:t></w:r></w:p>";
    const std::string out = WithPageField(p, "xiv");
    // The numeral occurs twice and only the last one becomes the field; the first stays in the
    // text before it.
    EXPECT_NE(out.find("<w:t xml:space=\"preserve\">xiv | Field notes on the mill </w:t></w:r>"), std::string::npos)
        << out;
    EXPECT_NE(out.find("<w:t>xiv</w:t>"), std::string::npos);
    EXPECT_EQ(Count(out, " PAGE "), 1);
    // Only a whole word: "mix" holds no "i" to replace.
    EXPECT_EQ(WithPageField("<w:p><w:r><w:t>mix</w:t></w:r></w:p>", "i"), "<w:p><w:r><w:t>mix</w:t></w:r></w:p>");
    // With an empty number there is nothing to replace and the paragraph comes back as it was.
    EXPECT_EQ(WithPageField(p, ""), p);
}
