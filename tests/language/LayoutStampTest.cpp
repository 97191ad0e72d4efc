// A stamp lets a shared data folder be trusted without reading back every
// link, but only while none of its folders has changed since the check.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "LanguageTestSupport.h"
#include "job/Paths.h"
#include "language/DataLayout.h"
#include "language/LayoutStamp.h"

using namespace lexaro;
using lexaro_test::ReadFile;
using lexaro_test::TempFolder;
using lexaro_test::TreeOf;
using lexaro_test::WriteFile;

namespace {

const std::vector<DataLink> kLayout = {
    {"cidToUnicode/Col", "/targets/cid"},
    {"unicodeMap/Enc", "/targets/map"},
    {"cMap/Col/H", "/targets/cmaps/H"},
    {"cMap/Col/V", "/targets/cmaps/V"},
    {"cMap/Other/H", "/targets/other/H"},
};

bool Matches(const std::string& folder) { return LayoutFolderMatches(folder, kLayout); }

// A folder of the layout, stamped by a check that passed; false when no
// check could stamp it (each waits for the clock to move past the build).
bool BuildStamped(const std::string& folder) {
    if (!MakeDirs(folder) || BuildLayoutFolder(folder, kLayout) != LayoutBuild::Complete) return false;
    for (int i = 0; i < 5000 && !FileExists(folder + kStampName); ++i) {
        usleep(1000);
        if (!CheckAndStamp(folder, kLayout, [&] { return Matches(folder); })) return false;
    }
    return FileExists(folder + kStampName);
}

// Files left beside the stamp by its writers.
std::size_t StampFilesIn(const std::string& folder) {
    std::size_t count = 0;
    for (const std::string& file : TreeOf(folder))
        if (file.compare(0, sizeof ".verified" - 1, ".verified") == 0) ++count;
    return count;
}

}  // namespace

TEST(LayoutStamp, VouchesForTheFoldersOnlyAsTheyWere) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> change;
    };
    const Case cases[] = {
        {"nothing", [](const std::string&) {}},
        {"a link gone", [](const std::string& f) { unlink((f + "cMap/Col/H").c_str()); }},
        {"a link retargeted",
         [](const std::string& f) {
             unlink((f + "unicodeMap/Enc").c_str());
             symlink("/elsewhere", (f + "unicodeMap/Enc").c_str());
         }},
        {"a link renamed", [](const std::string& f) { rename((f + "cMap/Other/H").c_str(), (f + "cMap/Other/Z").c_str()); }},
        {"a file added", [](const std::string& f) { WriteFile(f + "cidToUnicode/Extra", "x"); }},
        {"a folder swapped for a copy",
         [](const std::string& f) {
             rename((f + "cMap/Col").c_str(), (f + "old").c_str());
             MakeDirs(f + "cMap/Col");
             symlink("/targets/cmaps/H", (f + "cMap/Col/H").c_str());
             symlink("/targets/cmaps/V", (f + "cMap/Col/V").c_str());
         }},
        {"a folder swapped for a link",
         [](const std::string& f) {
             rename((f + "cMap/Other").c_str(), (f + "old").c_str());
             symlink((f + "old").c_str(), (f + "cMap/Other").c_str());
         }},
        {"a folder's mode changed", [](const std::string& f) { chmod((f + "nameToUnicode").c_str(), 0700); }},
        {"the stamp cut short",
         [](const std::string& f) {
             const std::string stamp = ReadFile(f + kStampName);
             WriteFile(f + kStampName, stamp.substr(0, stamp.size() / 2));
         }},
        {"a recorded time moved back",
         [](const std::string& f) {
             std::string stamp = ReadFile(f + kStampName);
             const std::size_t line = stamp.find('\n', stamp.find("since")) + 1;
             const std::size_t time = stamp.find(' ', stamp.find(' ', line) + 1) + 1;  // third field: seconds
             stamp[time] = stamp[time] == '1' ? '2' : '1';
             WriteFile(f + kStampName, stamp);
         }},
    };
    for (const Case& k : cases) {
        TempFolder temp;
        const std::string folder = temp.path() + "layout/";
        ASSERT_TRUE(BuildStamped(folder)) << k.what;
        k.change(folder);
        const bool unchanged = std::string(k.what) == "nothing";
        EXPECT_EQ(LayoutStampHolds(folder, kLayout), unchanged) << k.what;
        EXPECT_EQ(StampFilesIn(folder), 1u) << k.what << ": no temporary stamp left";
    }
}

TEST(LayoutStamp, CoversExactlyTheLayoutItWasMadeFor) {
    TempFolder temp;
    const std::string folder = temp.path() + "layout/";
    ASSERT_TRUE(BuildStamped(folder));
    std::vector<DataLink> more = kLayout;
    more.emplace_back("cMap/Third/H", "/targets/third/H");
    std::vector<DataLink> fewer(kLayout.begin(), kLayout.end() - 1);  // cMap/Other no longer a folder of it
    EXPECT_TRUE(LayoutStampHolds(folder, kLayout));
    EXPECT_FALSE(LayoutStampHolds(folder, more));
    EXPECT_FALSE(LayoutStampHolds(folder, fewer));
}

TEST(LayoutStamp, OnlyAPassedCheckStampsAndAChangeDuringItIsCaught) {
    TempFolder temp;
    const std::string folder = temp.path() + "layout/";
    ASSERT_TRUE(MakeDirs(folder));
    ASSERT_EQ(BuildLayoutFolder(folder, kLayout), LayoutBuild::Complete);
    for (int i = 0; i < 20; ++i) {
        usleep(1000);
        EXPECT_FALSE(CheckAndStamp(folder, kLayout, [] { return false; }));
    }
    EXPECT_TRUE(TreeOf(folder).size() == kLayout.size()) << "a failed check leaves no stamp, nor its temporary file";

    // A link replaced while the check runs: whatever the check saw, the
    // stamp made from the state before it does not vouch for the folder.
    bool stamped = false;
    for (int i = 0; i < 5000 && !stamped; ++i) {
        usleep(1000);
        ASSERT_TRUE(CheckAndStamp(folder, kLayout, [&] {
            unlink((folder + "cMap/Col/V").c_str());
            symlink("/targets/cmaps/V", (folder + "cMap/Col/V").c_str());
            return Matches(folder);
        }));
        stamped = FileExists(folder + kStampName);
    }
    ASSERT_TRUE(stamped);
    EXPECT_FALSE(LayoutStampHolds(folder, kLayout));
}
