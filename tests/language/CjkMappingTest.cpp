// The configuration decides which language data Poppler uses: CJK text in
// non-embedded CID fonts comes out right with our CMAP/ data in force and
// not without it, although Poppler's own default data folder is installed.
#include <gtest/gtest.h>

#include <GlobalParams.h>
#include <PDFDoc.h>
#include <goo/GooString.h>
#include <poppler/TextOutputDev.h>  // Poppler's class, not the engine's header of that name

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>

#include "job/ConvertJob.h"
#include "language/LanguageData.h"
#include "LanguageTestSupport.h"
#include "job/Paths.h"
#include "language/PopplerSetup.h"
#include "docx/ZipLibrary.h"

using namespace lexaro;
using lexaro_test::ReadFile;
using lexaro_test::TempFolder;
using lexaro_test::WriteFile;

namespace {

struct Fixture {
    const char* file;
    const char* text;           // the Unicode text the page shows
    const char* languageFolder; // the part of the configuration it needs; empty when embedded
};

const Fixture kFixtures[] = {
    {"japan1-78-RKSJ-V.pdf", "日本語の文章", "japanese"},
    {"gb1-GBpc-EUC-H.pdf", "简体中文文本", "simplified"},
    {"cns1-B5pc-V.pdf", "繁體中文書籍", "traditional"},
    {"korea1-KSCms-UHC-H.pdf", "한국어문서", "korean"},
    {"cairo-noto-cjk.pdf", "日本語の文章简体中文文本한국어문서", ""},
};

void Append(void* stream, const char* text, int len) { static_cast<std::string*>(stream)->append(text, len); }

// The first page's text through Poppler's own text extraction, without
// white space.
std::string PageText(const std::string& pdf) {
    std::shared_lock<std::shared_mutex> lock(GlobalParamsMutex());
    PDFDoc doc(std::make_unique<GooString>(pdf));
    if (!doc.isOk()) return "<cannot open>";
    std::string text;
    ::TextOutputDev device(&Append, &text, false, 0, false);
    doc.displayPage(&device, 1, 72, 72, 0, true, false, false);
    std::string compact;
    for (char c : text)
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t' && c != '\f') compact += c;
    return compact;
}

// The shipped configuration with the commands of one language commented out.
std::string WithoutLanguage(std::string config, const std::string& folder) {
    const std::string marker = "./cmap/" + folder + "/";
    std::string out;
    std::size_t start = 0;
    while (start < config.size()) {
        const std::size_t end = config.find('\n', start);
        const std::string line = config.substr(start, end == std::string::npos ? std::string::npos : end - start + 1);
        out += (line.find(marker) != std::string::npos ? "#" : "") + line;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

class CjkMapping : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        RoutePopplerErrors();
        app_ = new TempFolder;
        ExtractLanguageFiles(app_->path());
    }
    static void TearDownTestSuite() {
        ResetGlobalParams(std::string());
        delete app_;
    }
    static std::string Fixtures() { return std::string(LEXARO_FIXTURES) + "cjk/"; }
    static TempFolder* app_;
};

TempFolder* CjkMapping::app_ = nullptr;

}  // namespace

TEST_F(CjkMapping, ConvertsEveryFixtureWithOurData) {
    ResetGlobalParams(app_->path() + "CMAP/cmapfile");
    for (const Fixture& f : kFixtures) EXPECT_EQ(PageText(Fixtures() + f.file), f.text) << f.file;
}

TEST_F(CjkMapping, FindsNoMapsWhenTheConfigurationNamesNone) {
    // Poppler's default folder holds the same maps; it must not stand in.
    ASSERT_TRUE(FileExists(std::string(LEXARO_POPPLER_DATA_DIR) + "cMap/Adobe-Japan1/78-RKSJ-V"));
    TempFolder elsewhere;
    WriteFile(elsewhere.path() + "CMAP/cmapfile", "textEncoding\tUTF-8\r\n#cMapDir\tAdobe-Japan1\t/usr/share/poppler/cMap/Adobe-Japan1\r\n");
    for (const std::string& config : {elsewhere.path() + "CMAP/cmapfile", elsewhere.path() + "missing"}) {
        ResetGlobalParams(config);
        for (const Fixture& f : kFixtures) {
            if (*f.languageFolder)
                EXPECT_NE(PageText(Fixtures() + f.file), f.text) << f.file << " with " << config;
            else
                EXPECT_EQ(PageText(Fixtures() + f.file), f.text) << f.file << " carries its own map";
        }
    }
}

TEST_F(CjkMapping, ALanguageCommentedOutIsNotInForce) {
    const std::string shipped = ReadFile(app_->path() + "CMAP/cmapfile");
    for (const Fixture& off : kFixtures) {
        if (!*off.languageFolder) continue;
        // The configuration sits in the extracted set, so its ./cmap/ paths resolve.
        const std::string config = app_->path() + "CMAP/cmapfile-without-" + off.languageFolder;
        WriteFile(config, WithoutLanguage(shipped, off.languageFolder));
        ResetGlobalParams(config);
        for (const Fixture& f : kFixtures) {
            if (&f == &off)
                EXPECT_NE(PageText(Fixtures() + f.file), f.text) << f.file << " without " << off.languageFolder;
            else
                EXPECT_EQ(PageText(Fixtures() + f.file), f.text) << f.file << " without " << off.languageFolder;
        }
    }
}

TEST_F(CjkMapping, AJobOpenedDuringTheExtractionWaitsForIt) {
    ZipLibrary zip;
    ASSERT_TRUE(BindZipLibrary(LEXARO_APP_DIR, zip));
    TempFolder app, out, cache;
    lexaro_test::ScopedEnv cacheHome("XDG_CACHE_HOME", cache.path().c_str());
    StartLanguageExtraction(app.path());
    {
        ConvertJob job(zip);
        ASSERT_GE(job.open(Fixtures() + "japan1-78-RKSJ-V.pdf", LanguageConfigPath(app.path()), out.path(), ""), 0);
        EXPECT_TRUE(FileExists(cache.path() + "lexaro/CMAP/cmapfile"));
        EXPECT_FALSE(FileExists(app.path() + "CMAP"));
        EXPECT_EQ(PageText(Fixtures() + "cns1-B5pc-V.pdf"), "繁體中文書籍");
        job.finish();
    }
    UnbindZipLibrary(zip);
}
