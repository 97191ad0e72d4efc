// Tesseract and Leptonica live in the recognition module, which the engine
// opens when the first page is to be read: no process pays for their
// libraries before that, and without the module recognition fails with a
// message while everything else still works.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "PageText.h"
#include "text/PageRecognizer.h"
#include "text/RecognitionModule.h"

using namespace lexaro;

namespace {

const std::string kModulePath = std::string(LEXARO_APP_DIR) + kRecognitionModuleFile;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Whether a library whose file name holds name is mapped into this process.
bool Mapped(const char* name) {
    FILE* maps = std::fopen("/proc/self/maps", "r");
    if (!maps) std::exit(9);
    char line[4096];
    bool found = false;
    while (!found && std::fgets(line, sizeof line, maps)) found = Contains(line, name);
    std::fclose(maps);
    return found;
}

TEST(RecognitionModule, OnlyTheModuleLinksTesseract) {
    for (const char* program : {"lexaro-convert", "lexaro"}) {
        const std::string dynamic =
            lexaro_test::CommandOutput(std::string("readelf -d '") + LEXARO_APP_DIR + program + "'");
        ASSERT_TRUE(Contains(dynamic, "libpoppler")) << program << dynamic;
        for (const char* library : {"libtesseract", "liblept", "libgomp"})
            EXPECT_FALSE(Contains(dynamic, library)) << program << " links " << library;
    }
    const std::string module = lexaro_test::CommandOutput("readelf -d '" + kModulePath + "'");
    EXPECT_TRUE(Contains(module, "libtesseract")) << module;
    EXPECT_TRUE(Contains(module, "liblept")) << module;
}

TEST(RecognitionModule, OpensOnlyTheModuleItself) {
    struct Case {
        std::string path;
        bool opens;
        std::string named;  // what the message names when it does not open
    } cases[] = {
        {kModulePath, true, ""},
        {std::string(LEXARO_APP_DIR) + "no-such-module.so", false, "no-such-module.so"},
        // A library, but not the module: it has no entry point.
        {std::string(LEXARO_APP_DIR) + "libkelpra.so", false, "libkelpra.so"},
        // Not a library at all.
        {std::string(LEXARO_FIXTURES) + "text_invisible.pdf", false, "text_invisible.pdf"},
    };
    for (const Case& c : cases) {
        std::string error;
        const NewRecognitionEngineFn entry = OpenRecognitionModule(c.path, error);
        EXPECT_EQ(entry != nullptr, c.opens) << c.path << ": " << error;
        if (c.opens) {
            EXPECT_TRUE(error.empty()) << error;
            // Built with this program, it makes engines for this interface only.
            EXPECT_EQ(entry(kRecognitionInterfaceVersion + 1), nullptr);
            RecognitionEngine* engine = entry(kRecognitionInterfaceVersion);
            EXPECT_NE(engine, nullptr);
            delete engine;
        } else {
            EXPECT_TRUE(Contains(error, "text recognition module")) << error;
            EXPECT_TRUE(Contains(error, c.named)) << error;
        }
    }
}

// In a process of its own, where nothing has loaded the module yet.
TEST(RecognitionModuleDeathTest, TesseractIsLoadedByTheFirstRecognitionOnly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto check = [] {
        if (Mapped("libtesseract") || Mapped("liblept") || Mapped(kRecognitionModuleFile)) std::exit(2);
        PageRecognizer recognizer;
        std::string error;
        if (!recognizer.start("eng", error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(3);
        }
        if (!Mapped("libtesseract") || !Mapped(kRecognitionModuleFile)) std::exit(4);
        std::exit(0);
    };
    EXPECT_EXIT(check(), ::testing::ExitedWithCode(0), "");
}

TEST(RecognitionModuleDeathTest, WithoutTheModuleRecognitionSaysWhatIsMissing) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto check = [] {
        const std::string empty = "/nonexistent-lexaro-folder/";
        std::string error;
        if (LoadRecognitionModule(error, empty) != nullptr) std::exit(2);
        const std::string expected = empty + kRecognitionModuleFile;
        if (!Contains(error, expected)) std::exit(3);
        // The first load's outcome holds for the process, and a recogniser says the same.
        std::string again;
        if (LoadRecognitionModule(again, LEXARO_APP_DIR) != nullptr || again != error) std::exit(4);
        PageRecognizer recognizer;
        std::string startError;
        if (recognizer.start("eng", startError) || recognizer.started() || startError != error) std::exit(5);
        RecognisedPage page;
        const unsigned char white[64 * 64] = {};
        if (recognizer.recognise(GreyPicture{white, 64, 64, 64, 300}, page) != RecognitionResult::Failed) std::exit(6);
        std::exit(0);
    };
    EXPECT_EXIT(check(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
