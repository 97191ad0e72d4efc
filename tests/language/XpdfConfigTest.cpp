// Reading the Xpdf-style configuration and resolving the paths it names.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "language/LanguageData.h"
#include "LanguageTestSupport.h"
#include "job/Paths.h"
#include "language/XpdfConfig.h"

using namespace lexaro;
using lexaro_test::TempFolder;
using lexaro_test::WriteFile;

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Runs a block with another current directory.
class ScopedCwd {
public:
    explicit ScopedCwd(const std::string& folder) {
        if (getcwd(old_, sizeof old_) && chdir(folder.c_str()) == 0) changed_ = true;
    }
    ~ScopedCwd() {
        if (changed_ && chdir(old_) != 0) std::abort();
    }

private:
    char old_[PATH_MAX];
    bool changed_ = false;
};

}  // namespace

TEST(ConfigLineFields, SplitsCommandsAndDropsComments) {
    const struct {
        const char* line;
        std::vector<std::string> fields;
    } cases[] = {
        {"cidToUnicode\tAdobe-GB1\t./cmap/x.cidToUnicode\r", {"cidToUnicode", "Adobe-GB1", "./cmap/x.cidToUnicode"}},
        {"continuousView no", {"continuousView", "no"}},
        {"  unicodeMap   \"My Enc\"  \"/a b/c\"", {"unicodeMap", "My Enc", "/a b/c"}},
        {"#cidToUnicode\tAdobe-GB1\t./cmap/x", {}},
        {"   #----- Japanese ----- ", {}},
        {"\r", {}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(ConfigLineFields(c.line), c.fields) << c.line;
}

TEST(XpdfConfig, TheShippedConfigurationNamesTheExtractedFiles) {
    TempFolder app;
    ExtractLanguageFiles(app.path());
    const std::string cmap = app.path() + "CMAP/";
    // A current directory with a cmap/ folder of its own must not matter.
    TempFolder elsewhere;
    WriteFile(elsewhere.path() + "cmap/japanese/Adobe-Japan1.cidToUnicode", "decoy");
    ScopedCwd cwd(elsewhere.path());

    const XpdfConfig config = ReadXpdfConfig(app.path() + "CMAP/cmapfile");
    EXPECT_EQ(config.textEncoding, "UTF-8");
    EXPECT_EQ(config.cidToUnicode, (Pairs{{"Adobe-Japan1", cmap + "japanese/Adobe-Japan1.cidToUnicode"},
                                          {"Adobe-GB1", cmap + "simplified/Adobe-GB1.cidToUnicode"},
                                          {"Adobe-CNS1", cmap + "traditional/Adobe-CNS1.cidToUnicode"},
                                          {"Adobe-Korea1", cmap + "korean/Adobe-Korea1.cidToUnicode"}}));
    EXPECT_EQ(config.cMapDirs, (Pairs{{"Adobe-Japan1", cmap + "japanese/CMap"},
                                      {"Adobe-GB1", cmap + "simplified/CMap"},
                                      {"Adobe-CNS1", cmap + "traditional/CMap"},
                                      {"Adobe-Korea1", cmap + "korean/CMap"}}));
    EXPECT_EQ(config.toUnicodeDirs, (std::vector<std::string>{cmap + "japanese/CMap", cmap + "simplified/CMap",
                                                              cmap + "traditional/CMap", cmap + "korean/CMap"}));
    // The commented-out Cyrillic, Greek and Thai commands are not in force.
    EXPECT_TRUE(config.nameToUnicode.empty());
    std::vector<std::string> encodings;
    for (const auto& map : config.unicodeMaps) {
        encodings.push_back(map.first);
        EXPECT_EQ(map.second.compare(0, cmap.size(), cmap), 0) << map.second;
    }
    EXPECT_EQ(encodings, (std::vector<std::string>{"ISO-2022-JP", "EUC-JP", "Shift-JIS", "ISO-2022-CN", "EUC-CN",
                                                   "GBK", "Big5", "Big5ascii", "ISO-2022-KR", "ISO-8859-6",
                                                   "ISO-8859-8", "Windows-1255", "Latin2", "ISO-8859-9"}));
}

TEST(ResolveConfigPath, FindsPathsAgainstTheConfigurationNotTheCurrentDirectory) {
    TempFolder root;
    const std::string configFolder = root.path() + "app/CMAP";
    WriteFile(configFolder + "/maps/Own.unicodeMap", "in the configuration's folder");
    WriteFile(root.path() + "app/maps/Own.unicodeMap", "beside it, loses");
    WriteFile(root.path() + "app/CMAP/japanese/CMap/H", "H");
    WriteFile(root.path() + "app/Mixed/Case.File", "x");
    TempFolder elsewhere;
    WriteFile(elsewhere.path() + "only/here", "in the current directory");
    ScopedCwd cwd(elsewhere.path());

    const struct {
        std::string path, expected;
    } cases[] = {
        {"maps/Own.unicodeMap", configFolder + "/maps/Own.unicodeMap"},
        {"./cmap/japanese/CMap/H", root.path() + "app/CMAP/japanese/CMap/H"},
        {"./cmap/japanese/cmap", root.path() + "app/CMAP/japanese/CMap"},
        {"mixed/CASE.file", root.path() + "app/Mixed/Case.File"},
        {root.path() + "APP/cmap/JAPANESE/CMap/H", root.path() + "app/CMAP/japanese/CMap/H"},
        {"../CMAP/./japanese/CMap/H", root.path() + "app/CMAP/japanese/CMap/H"},
        {"only/here", ""},
        {"missing/file", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ResolveConfigPath(configFolder, c.path), c.expected) << c.path;
}

TEST(XpdfConfig, KeepsOnlyCommandsInForceWithExistingFiles) {
    TempFolder root;
    WriteFile(root.path() + "cfg/a.cidToUnicode", "1");
    WriteFile(root.path() + "cfg/b.unicodeMap", "2");
    WriteFile(root.path() + "cfg/n.nameToUnicode", "3");
    WriteFile(root.path() + "cfg/cmaps/H", "4");
    const std::string text =
        "# a comment\n"
        "textEncoding\tLatin1\n"
        "#textEncoding\tUTF-8\n"
        "cidToUnicode\tCol\ta.cidToUnicode\n"
        "cidToUnicode\tGone\tmissing.cidToUnicode\n"
        "#cidToUnicode\tOff\ta.cidToUnicode\n"
        "unicodeMap\tEnc\tb.unicodeMap\n"
        "unicodeMap\tTooMany\tb.unicodeMap\textra\n"
        "nameToUnicode\tn.nameToUnicode\n"
        "cMapDir\tCol\tcmaps\n"
        "cMapDir\tNotADir\ta.cidToUnicode\n"
        "toUnicodeDir\t./cmaps\n"
        "unicodeMap\tAFolder\tcmaps\n"
        "fontDir\t/usr/share/fonts\n";
    const std::string folder = root.path() + "cfg";
    const XpdfConfig config = ParseXpdfConfig(text, folder);
    EXPECT_EQ(config.textEncoding, "Latin1");
    EXPECT_EQ(config.cidToUnicode, (Pairs{{"Col", folder + "/a.cidToUnicode"}}));
    EXPECT_EQ(config.unicodeMaps, (Pairs{{"Enc", folder + "/b.unicodeMap"}}));
    EXPECT_EQ(config.nameToUnicode, (std::vector<std::string>{folder + "/n.nameToUnicode"}));
    EXPECT_EQ(config.cMapDirs, (Pairs{{"Col", folder + "/cmaps"}}));
    EXPECT_EQ(config.toUnicodeDirs, (std::vector<std::string>{folder + "/cmaps"}));

    EXPECT_TRUE(ReadXpdfConfig(root.path() + "no-such-config") == XpdfConfig());
}
