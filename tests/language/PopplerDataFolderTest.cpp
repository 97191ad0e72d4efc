// Presenting a configuration to Poppler as a data folder in its layout.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <set>
#include <string>

#include "language/LanguageData.h"
#include "LanguageTestSupport.h"
#include "job/Paths.h"
#include "language/PopplerDataFolder.h"
#include "language/XpdfConfig.h"

using namespace lexaro;
using lexaro_test::ReadFile;
using lexaro_test::TempFolder;
using lexaro_test::TreeOf;
using lexaro_test::WriteFile;

namespace {

std::string Target(const std::string& link) {
    char buf[PATH_MAX];
    return realpath(link.c_str(), buf) ? std::string(buf) : std::string();
}

}  // namespace

TEST(PopplerDataFolder, LaysTheShippedConfigurationOutInPopplersLayout) {
    TempFolder app;
    ExtractLanguageFiles(app.path());
    const XpdfConfig config = ReadXpdfConfig(app.path() + "CMAP/cmapfile");
    PopplerDataFolder data;
    const std::string folder = data.prepare(config);
    ASSERT_FALSE(folder.empty());

    const std::set<std::string> links = TreeOf(folder);
    std::size_t cMaps = 0;
    for (const std::string& link : links) cMaps += link.compare(0, 5, "cMap/") == 0;
    EXPECT_EQ(cMaps, 56u + 25 + 33 + 42) << "each CMap once; the toUnicode folders are the CMap folders";
    EXPECT_EQ(links.size(), cMaps + 4 + 14);
    EXPECT_EQ(Target(folder + "cMap/Adobe-Japan1/78-RKSJ-V"), app.path() + "CMAP/japanese/CMap/78-RKSJ-V");
    EXPECT_EQ(Target(folder + "cMap/Adobe-CNS1/B5pc-V"), app.path() + "CMAP/traditional/CMap/B5pc-V");
    EXPECT_EQ(Target(folder + "cidToUnicode/Adobe-Korea1"), app.path() + "CMAP/korean/Adobe-Korea1.cidToUnicode");
    EXPECT_EQ(Target(folder + "unicodeMap/ISO-8859-9"), app.path() + "CMAP/turkish/ISO-8859-9.unicodeMap");
    EXPECT_EQ(links.count("unicodeMap/KOI8-R"), 0u) << "commented out";
    for (const char* sub : {"nameToUnicode", "unicodeMap", "cidToUnicode", "cMap"})
        EXPECT_TRUE(IsDirectory(folder + sub)) << sub;
}

TEST(PopplerDataFolder, FollowsXpdfPrecedenceAndRefusesUnsafeNames) {
    TempFolder root;
    for (const char* file : {"one", "two", "a/H", "a/V", "b/H", "b/X", "c/UCS"}) WriteFile(root.path() + file, file);
    XpdfConfig config;
    config.cidToUnicode = {{"Col", root.path() + "one"}, {"Col", root.path() + "two"}, {"../escape", root.path() + "one"}};
    config.unicodeMaps = {{".hidden", root.path() + "one"}, {"a/b", root.path() + "one"}};
    config.cMapDirs = {{"Col", root.path() + "a"}, {"Col", root.path() + "b"}};
    config.toUnicodeDirs = {root.path() + "a", root.path() + "c"};
    config.nameToUnicode = {root.path() + "one"};

    std::set<std::string> links;
    for (const auto& link : PopplerDataFolder::layoutOf(config)) links.insert(link.first);
    EXPECT_EQ(links, (std::set<std::string>{"cidToUnicode/Col", "cMap/Col/H", "cMap/Col/V", "cMap/Col/X",
                                             "cMap/toUnicode-1/UCS", "nameToUnicode/1"}));

    PopplerDataFolder data;
    const std::string folder = data.prepare(config);
    EXPECT_EQ(ReadFile(folder + "cidToUnicode/Col"), "two") << "the later entry wins";
    EXPECT_EQ(ReadFile(folder + "cMap/Col/H"), "a/H") << "the first CMap folder named wins";
    EXPECT_EQ(ReadFile(folder + "cMap/Col/X"), "b/X");
}

TEST(PopplerDataFolder, IsReusedWhileTheConfigurationStaysAndCleanedUp) {
    TempFolder root;
    WriteFile(root.path() + "map", "m");
    XpdfConfig first;
    first.unicodeMaps = {{"Enc", root.path() + "map"}};
    std::string root1, folder1, folder3;
    {
        PopplerDataFolder data;
        folder1 = data.prepare(first);
        ASSERT_FALSE(folder1.empty());
        root1 = FolderOf(WithoutSlash(folder1));
        EXPECT_EQ(data.prepare(first), folder1);
        data.discardPrevious();
        EXPECT_TRUE(IsDirectory(folder1));

        const std::string empty = data.prepare(XpdfConfig());
        EXPECT_NE(empty, folder1);
        EXPECT_TRUE(TreeOf(empty).empty()) << "nothing named, nothing in force";
        EXPECT_TRUE(IsDirectory(folder1)) << "kept until the swap is done";
        data.discardPrevious();
        EXPECT_FALSE(FileExists(folder1));
        folder3 = data.prepare(first);
        data.discardPrevious();
        EXPECT_FALSE(FileExists(empty));
        EXPECT_EQ(TreeOf(root1).size(), 1u) << "one folder per process at a time";
    }
    EXPECT_FALSE(FileExists(root1)) << "removed with its owner";
    EXPECT_EQ(ReadFile(root.path() + "map"), "m") << "the linked files stay";
}
