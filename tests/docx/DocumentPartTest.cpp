#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <tinyxml2.h>

#include "docx/DocumentPart.h"
#include "TestSupport.h"

using lexaro::DocumentPart;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";

bool WellFormed(const std::string& text) {
    tinyxml2::XMLDocument doc;
    return doc.Parse(text.c_str(), text.size()) == tinyxml2::XML_SUCCESS;
}

std::string Body(const std::string& text) {
    const auto open = text.find("<w:body>");
    const auto close = text.rfind("</w:body>");
    if (open == std::string::npos || close == std::string::npos) return "<missing>";
    return text.substr(open + 8, close - open - 8);
}

}  // namespace

TEST(DocumentPart, CreateWritesDeclarationNineNamespacesAndEmptyBody) {
    TempDir dir;
    const std::string path = dir / "document.xml";
    ASSERT_TRUE(DocumentPart::create(path));
    const std::string text = ReadFile(path);
    EXPECT_EQ(text.rfind(kHead, 0), 0u);
    EXPECT_TRUE(WellFormed(text));
    const char* prefixes[] = {"ve", "o", "r", "m", "v", "wp", "w10", "w", "wne"};
    size_t last = 0;
    for (const char* p : prefixes) {
        const auto at = text.find(std::string(" xmlns:") + p + "=\"");
        ASSERT_NE(at, std::string::npos) << p;
        EXPECT_GT(at, last) << "order of " << p;
        last = at;
    }
    EXPECT_EQ(Body(text), "");
}

TEST(DocumentPart, AppendKeepsTheFileCompleteAfterEveryPage) {
    TempDir dir;
    const std::string path = dir / "document.xml";
    ASSERT_TRUE(DocumentPart::create(path));
    ASSERT_TRUE(DocumentPart::append(path, "<w:p>1</w:p>"));
    EXPECT_TRUE(WellFormed(ReadFile(path)));
    ASSERT_TRUE(DocumentPart::append(path, "<w:p>2</w:p>"));
    ASSERT_TRUE(DocumentPart::append(path, ""));
    EXPECT_TRUE(WellFormed(ReadFile(path)));
    EXPECT_EQ(Body(ReadFile(path)), "<w:p>1</w:p><w:p>2</w:p>");
}

TEST(DocumentPart, AppendOnAFullDiskFailsAndLeavesThePartWhole) {
    TempDir dir;
    const std::string path = dir / "document.xml";
    ASSERT_TRUE(DocumentPart::create(path));
    ASSERT_TRUE(DocumentPart::append(path, "<w:p>1</w:p>"));
    const std::string before = ReadFile(path);
    // A child process whose file size limit lets the page in only in part,
    // as a disk that fills up would.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlim_t limit = before.size() + 100;
        const rlimit lim{limit, limit};
        setrlimit(RLIMIT_FSIZE, &lim);
        _exit(DocumentPart::append(path, "<w:p>" + std::string(4000, 'x') + "</w:p>") ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a page that could not be written is reported";
    EXPECT_EQ(ReadFile(path), before) << "the part stays as it was, closing tags included";
    ASSERT_TRUE(DocumentPart::append(path, "<w:p>2</w:p>"));
    EXPECT_EQ(Body(ReadFile(path)), "<w:p>1</w:p><w:p>2</w:p>");
}

TEST(DocumentPart, AppendRefusesAFileThatDoesNotEndWithTheClosingTags) {
    TempDir dir;
    const std::string path = dir / "document.xml";
    WriteFile(path, "<w:document><w:body></w:body>");
    EXPECT_FALSE(DocumentPart::append(path, "<w:p/>"));
    EXPECT_EQ(ReadFile(path), "<w:document><w:body></w:body>");
    EXPECT_FALSE(DocumentPart::append(dir / "missing.xml", "<w:p/>"));
}

struct SealCase {
    const char* name;
    std::string bodyBefore;
    std::string bodyAfter;
};

class DocumentPartSeal : public ::testing::TestWithParam<SealCase> {};

TEST_P(DocumentPartSeal, EndsWithTheFinalSectionProperties) {
    const SealCase& c = GetParam();
    TempDir dir;
    const std::string path = dir / "document.xml";
    ASSERT_TRUE(DocumentPart::create(path));
    ASSERT_TRUE(DocumentPart::append(path, c.bodyBefore));
    ASSERT_TRUE(DocumentPart::seal(path));
    const std::string text = ReadFile(path);
    EXPECT_TRUE(WellFormed(text));
    EXPECT_EQ(Body(text), c.bodyAfter);
}

const std::string kProps = "<w:sectPr><w:pgSz w:w=\"12240.000000\" w:h=\"15840.000000\"/></w:sectPr>";
const std::string kSpacing = "<w:spacing w:before=\"0\" w:after=\"0\" w:line=\"20\" w:lineRule=\"exact\"/>";
const std::string kContinuous = "<w:sectPr><w:type w:val=\"continuous\"/><w:pgSz w:w=\"1\" w:h=\"2\"/></w:sectPr>";

INSTANTIATE_TEST_SUITE_P(
    Cases, DocumentPartSeal,
    ::testing::Values(
        SealCase{"empty", "", ""},
        SealCase{"finished", "<w:p>a</w:p>" + kProps, "<w:p>a</w:p>" + kProps},
        SealCase{"trailingBreakParagraph",
                 "<w:p>a</w:p><w:p><w:pPr>" + kProps + "</w:pPr></w:p><w:p>b</w:p><w:p><w:pPr>" + kContinuous +
                     "</w:pPr></w:p>",
                 "<w:p>a</w:p><w:p><w:pPr>" + kProps + "</w:pPr></w:p><w:p>b</w:p>" + kContinuous},
        SealCase{"trailingBreakParagraphWithSpacing",
                 "<w:p>a</w:p><w:p><w:pPr>" + kSpacing + kContinuous + "</w:pPr></w:p>",
                 "<w:p>a</w:p>" + kContinuous},
        // A paragraph with more than spacing before its section properties
        // keeps them, and the document gets final properties of its own.
        SealCase{"propertiesAfterIndent",
                 "<w:p><w:pPr>" + kSpacing + "<w:ind w:left=\"0\"/>" + kContinuous + "</w:pPr></w:p>",
                 "<w:p><w:pPr>" + kSpacing + "<w:ind w:left=\"0\"/>" + kContinuous + "</w:pPr></w:p>" +
                     kContinuous},
        SealCase{"contentAfterLastBreak", "<w:p><w:pPr>" + kProps + "</w:pPr></w:p><w:p>pic</w:p>",
                 "<w:p><w:pPr>" + kProps + "</w:pPr></w:p><w:p>pic</w:p>" + kProps},
        SealCase{"noSectionAtAll", "<w:p>pic</w:p>",
                 "<w:p>pic</w:p><w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"0\" "
                 "w:bottom=\"0\" w:left=\"0\" w:right=\"0\"/></w:sectPr>"}),
    [](const ::testing::TestParamInfo<SealCase>& info) { return std::string(info.param.name); });
