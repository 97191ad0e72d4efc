#include <gtest/gtest.h>

#include <GlobalParams.h>

#include <atomic>
#include <chrono>
#include <regex>
#include <thread>

#include "job/ConvertJob.h"
#include "job/Paths.h"
#include "TestSupport.h"
#include "docx/ZipLibrary.h"
#include "language/PopplerSetup.h"

using namespace lexaro;
using testsupport::ListFolder;
using testsupport::ReadZip;
using testsupport::TempDir;

namespace {

const std::string kFixtures = LEXARO_FIXTURES;

class ConvertJobTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(BindZipLibrary(LEXARO_APP_DIR, zip_)); }
    static void TearDownTestSuite() { UnbindZipLibrary(zip_); }

    // Copies a fixture into the temporary folder, so results land there.
    std::string Stage(const std::string& fixture, const std::string& as = "") {
        const std::string target = dir_ / (as.empty() ? fixture : as);
        EXPECT_TRUE(CopyFileReplacing(kFixtures + fixture, target));
        return target;
    }

    // Opens, converts the pages, finishes; the output path.
    std::string Convert(const std::string& pdf, const std::vector<int>& pages,
                        const std::string& outputFolder = "", const std::string& password = "",
                        bool datedName = false) {
        ConvertJob job(zip_);
        job.setDatedName(datedName);
        if (job.open(pdf, "/nonexistent/CMAP/cmapfile", outputFolder, password) < 0) return "<open failed>";
        for (size_t i = 0; i < pages.size(); ++i)
            EXPECT_EQ(job.convertPage(pages[i], i + 1 == pages.size()), kJobOk);
        return job.finish();
    }

    static ZipLibrary zip_;
    TempDir dir_;
};

ZipLibrary ConvertJobTest::zip_;

}  // namespace

TEST_F(ConvertJobTest, EmptyJobGivesNoDocxAndAPageGivesThePackageOfTheListedParts) {
    const std::string pdf = Stage("plain.pdf", "report.pdf");
    EXPECT_EQ(Convert(pdf, {}), "");
    EXPECT_EQ(ListFolder(dir_.path()), (std::vector<std::string>{"report.pdf"}));
    const std::string out = Convert(pdf, {1});
    ASSERT_NE(out, "<open failed>");
    EXPECT_EQ(out, dir_ / "report.docx");
    const auto zip = ReadZip(out);
    ASSERT_TRUE(zip.ok);
    std::vector<std::string> names = zip.names;
    std::sort(names.begin(), names.end());
    const std::vector<std::string> expected = {
        "[Content_Types].xml", "_rels/.rels", "docProps/app.xml", "docProps/core.xml",
        "word/_rels/document.xml.rels", "word/document.xml", "word/endnotes.xml", "word/fontTable.xml",
        "word/footnotes.xml", "word/settings.xml", "word/styles.xml", "word/theme/theme1.xml",
        "word/webSettings.xml"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(zip.data.at("_rels/.rels").size(), 588u);
    const std::string& types = zip.data.at("[Content_Types].xml");
    EXPECT_NE(types.find("<Override PartName=\"/word/footnotes.xml\""), std::string::npos);
    const std::string addedTail =
        "<Override PartName=\"/docProps/core.xml\" "
        "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
        "<Default Extension=\"jpg\" ContentType=\"image/jpeg\"/>"
        "<Default Extension=\"png\" ContentType=\"image/png\"/></Types>";
    ASSERT_GE(types.size(), addedTail.size());
    EXPECT_EQ(types.substr(types.size() - addedTail.size()), addedTail);
    const std::string& document = zip.data.at("word/document.xml");
    EXPECT_NE(document.find("</w:sectPr></w:body></w:document>"), std::string::npos);
    // The working folder is gone.
    EXPECT_EQ(ListFolder(dir_.path()), (std::vector<std::string>{FileNameOf(out), "report.pdf"}));
}

TEST_F(ConvertJobTest, PasswordsOpenWhatTheyShould) {
    struct Case {
        const char* file;
        const char* password;
        int pages;
        OpenFailure failure;
    } cases[] = {
        {"plain.pdf", "", 3, OpenFailure::None},
        {"owner-only.pdf", "", 3, OpenFailure::None},
        {"user-password.pdf", "", -1, OpenFailure::NeedsPassword},
        {"user-password.pdf", "wrong", -1, OpenFailure::NeedsPassword},
        {"user-password.pdf", "user", 3, OpenFailure::None},
        {"user-password.pdf", "owner", 3, OpenFailure::None},
        {"damaged.pdf", "", -1, OpenFailure::Damaged},
        {"not-a-pdf.pdf", "", -1, OpenFailure::NotPdf},
        {"missing.pdf", "", -1, OpenFailure::NotFound},
    };
    for (const Case& c : cases) {
        ConvertJob job(zip_);
        const std::string pdf = std::string(c.file) == "missing.pdf" ? dir_ / "missing.pdf" : Stage(c.file);
        EXPECT_EQ(job.open(pdf, "", dir_ / "out", c.password), c.pages) << c.file << " / " << c.password;
        EXPECT_EQ(job.openFailure(), c.failure) << c.file;
        if (c.pages < 0) EXPECT_FALSE(FileExists(dir_ / ("out/" + BaseNameOf(c.file)))) << c.file;
    }
}

TEST_F(ConvertJobTest, PageBeyondTheEndConvertsTheLastPage) {
    ConvertJob job(zip_);
    ASSERT_EQ(job.open(Stage("plain.pdf"), "", "", ""), 3);
    EXPECT_EQ(job.convertPage(999, true), kJobOk);
    EXPECT_EQ(job.currentPage(), 3);
    EXPECT_FALSE(job.finish().empty());
}

TEST_F(ConvertJobTest, OutputFolderIsTrimmedAndDefaultsToThePdfFolder) {
    const std::string pdf = Stage("plain.pdf");
    EXPECT_EQ(FolderOf(Convert(pdf, {1}, "   ")), dir_.path());
    testsupport::Run("mkdir -p '" + dir_ / "out" + "'");
    EXPECT_EQ(FolderOf(Convert(pdf, {1}, "  " + dir_ / "out" + "/  ")), dir_ / "out");
}

TEST_F(ConvertJobTest, FileWithoutExtensionUsesTheWholeNameAndNoResultIsReplaced) {
    const std::string pdf = Stage("plain.pdf", "noext");
    const std::string first = Convert(pdf, {1});
    const std::string second = Convert(pdf, {2});
    const std::string dated = Convert(pdf, {1}, "", "", true);
    EXPECT_EQ(FileNameOf(first), "noext.docx");
    EXPECT_EQ(FileNameOf(second), "noext (2).docx");
    // The dated name carries no brackets: shells and find take it literally.
    EXPECT_TRUE(std::regex_match(FileNameOf(dated), std::regex("noext \\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d\\.docx")))
        << dated;
    EXPECT_TRUE(ReadZip(first).ok);
    EXPECT_TRUE(ReadZip(second).ok);
    EXPECT_TRUE(ReadZip(dated).ok);
    EXPECT_EQ(ListFolder(dir_.path()).size(), 4u);  // the pdf and three results
}

TEST_F(ConvertJobTest, UnwritableOutputFolderFailsAndTouchesNothing) {
    const std::string pdf = Stage("plain.pdf");
    testsupport::WriteFile(dir_ / "afile", "keep");
    ConvertJob job(zip_);
    EXPECT_EQ(job.open(pdf, "", dir_ / "afile/sub", ""), -1);
    EXPECT_EQ(job.openFailure(), OpenFailure::OutputFolder);
    EXPECT_EQ(testsupport::ReadFile(dir_ / "afile"), "keep");
    EXPECT_EQ(job.finish(), "");
}

TEST_F(ConvertJobTest, ExistingFilesBesideTheOutputAreKept) {
    const std::string pdf = Stage("plain.pdf");
    testsupport::Run("mkdir -p '" + dir_ / "out/plain" + "'");
    testsupport::WriteFile(dir_ / "out/plain/mine.txt", "user data");
    testsupport::WriteFile(dir_ / "out/plain.docx", "another file of the user");
    const std::string out = Convert(pdf, {1, 2}, dir_ / "out");
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(testsupport::ReadFile(dir_ / "out/plain/mine.txt"), "user data");
    EXPECT_EQ(testsupport::ReadFile(dir_ / "out/plain.docx"), "another file of the user");
    EXPECT_EQ(ListFolder(dir_ / "out/plain"), (std::vector<std::string>{"mine.txt"}));
}

TEST_F(ConvertJobTest, UnicodePathsWork) {
    const std::string pdf = Stage("plain.pdf", "Bericht über Überstunden – 報告.pdf");
    const std::string out = Convert(pdf, {1});
    ASSERT_NE(out.find("Bericht über Überstunden – 報告.docx"), std::string::npos) << out;
    EXPECT_TRUE(ReadZip(out).ok);
}

TEST_F(ConvertJobTest, StaleWorkingFoldersOfAnInterruptedRunDoNotEnterThePackage) {
    const std::string pdf = Stage("plain.pdf");
    testsupport::Run("mkdir -p '" + dir_ / "plain/~LexaroFiles/word/media" + "'");
    testsupport::WriteFile(dir_ / "plain/~LexaroFiles/word/media/stale.png", "x");
    const auto zip = ReadZip(Convert(pdf, {1}));
    ASSERT_TRUE(zip.ok);
    EXPECT_EQ(zip.data.count("word/media/stale.png"), 0u);
}

TEST_F(ConvertJobTest, EachJobWorksInAPrivateHiddenFolderOfTheOutputFolder) {
    const std::string pdf = Stage("plain.pdf");
    ConvertJob a(zip_), b(zip_);
    ASSERT_EQ(a.open(pdf, "", dir_ / "out", ""), 3);
    ASSERT_EQ(b.open(pdf, "", " " + dir_ / "out" + " ", ""), 3);
    const std::string workA = FolderOf(WithoutSlash(a.folders().packageFolder));
    const std::string workB = FolderOf(WithoutSlash(b.folders().packageFolder));
    EXPECT_NE(workA, workB);
    EXPECT_EQ(FolderOf(workA), dir_ / "out");
    EXPECT_EQ(FileNameOf(workA).rfind(".lexaro-", 0), 0u) << workA;
    EXPECT_EQ(a.convertPage(1, true), kJobOk);
    EXPECT_EQ(b.convertPage(2, true), kJobOk);
    const std::string outA = a.finish();
    b.close();  // nothing placed
    EXPECT_EQ(ListFolder(dir_ / "out"), (std::vector<std::string>{FileNameOf(outA)}));
    EXPECT_EQ(OutputFolderFor("/in/report.pdf", ""), "/in");
    EXPECT_EQ(OutputFolderFor("report.pdf", ""), ".");
    EXPECT_EQ(OutputFolderFor("/in/report.pdf", " /out/ "), "/out/");
}

// Another thread's job with another configuration waits until no document
// is open before it replaces Poppler's global parameters.
TEST_F(ConvertJobTest, GlobalParametersNeverChangeUnderAnOpenDocument) {
    const std::string pdf = Stage("plain.pdf");
    testsupport::WriteFile(dir_ / "cmapfile", "textEncoding Latin1\n");
    ConvertJob job(zip_);
    ASSERT_EQ(job.open(pdf, "", dir_ / "out", ""), 3);
    const GlobalParams* during = globalParams.get();
    std::atomic<bool> replaced{false};
    std::thread other([&] {
        ResetGlobalParams(dir_ / "cmapfile");
        replaced = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(replaced);
    EXPECT_EQ(globalParams.get(), during);
    EXPECT_EQ(job.convertPage(1, true), kJobOk);
    EXPECT_FALSE(job.finish().empty());  // closes the document
    other.join();
    EXPECT_NE(globalParams.get(), during);
    ResetGlobalParams("");
}

TEST(ZipLibraryBinding, BindsFromTheApplicationFolderOnly) {
    ZipLibrary zip;
    TempDir empty;
    EXPECT_FALSE(BindZipLibrary(empty.path(), zip));
    EXPECT_FALSE(zip.bound());
    ASSERT_TRUE(BindZipLibrary(LEXARO_APP_DIR, zip));
    EXPECT_TRUE(zip.bound());
    UnbindZipLibrary(zip);
    EXPECT_FALSE(zip.bound());
    // Without a bound library nothing is written.
    EXPECT_FALSE(ZipPackage(zip, empty.path(), empty / "x.zip"));
    EXPECT_FALSE(FileExists(empty / "x.zip"));
}
