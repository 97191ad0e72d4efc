#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "TestSupport.h"
#include "text/FontAnswerCache.h"

using lexaro::FontAnswerCache;
using lexaro::InstalledFace;
using lexaro::InstalledFontTable;
using testsupport::ReadFile;
using testsupport::TempDir;

namespace {

constexpr std::time_t kNow = 1800000000;

void WriteText(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// A cache watching a file and a folder inside the temporary folder (and a
// path that does not exist yet).
struct Fixture {
    TempDir dir;
    std::string file = dir / "answers";
    std::string watchedFile = dir / "fonts.conf";
    std::string watchedFolder = dir / "fonts";
    std::string missing = dir / "later.conf";

    Fixture() {
        WriteText(watchedFile, "<fontconfig/>");
        mkdir(watchedFolder.c_str(), 0700);
    }

    FontAnswerCache cache(const std::string& key = "key1") const {
        return FontAnswerCache(file, key, [this] {
            return std::vector<std::string>{watchedFile, watchedFolder, missing};
        });
    }
};

// Fills a cache with one answer of each kind and stores it.
void Learn(FontAnswerCache& cache) {
    cache.table([] { return InstalledFontTable{{"Liberation Sans", "LiberationSans"}, {"Arial", "Arial"}}; });
    cache.family("Helvetica", [] { return std::string("Nimbus Sans"); });
    cache.family("Unknown", [] { return std::string(); });
    cache.face("Arial", true, false, [] { return InstalledFace{"/fonts/LiberationSans-Bold.ttf", 2}; });
    ASSERT_TRUE(cache.save(kNow));
}

template <typename T>
std::function<T()> MustNotAsk() {
    return [] {
        ADD_FAILURE() << "asked although the answer was stored";
        return T();
    };
}

}  // namespace

TEST(FontAnswerCache, StoredAnswersComeBackWithoutAsking) {
    Fixture fx;
    FontAnswerCache first = fx.cache();
    EXPECT_FALSE(first.load(kNow));  // nothing stored yet
    Learn(first);

    FontAnswerCache second = fx.cache();
    ASSERT_TRUE(second.load(kNow + 60));
    const InstalledFontTable table = second.table(MustNotAsk<InstalledFontTable>());
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].faceName, "Liberation Sans");
    EXPECT_EQ(table[0].matchName, "LiberationSans");
    EXPECT_EQ(table[1].faceName, "Arial");
    EXPECT_EQ(second.family("Helvetica", MustNotAsk<std::string>()), "Nimbus Sans");
    EXPECT_EQ(second.family("Unknown", MustNotAsk<std::string>()), "");
    const InstalledFace face = second.face("Arial", true, false, MustNotAsk<InstalledFace>());
    EXPECT_EQ(face.path, "/fonts/LiberationSans-Bold.ttf");
    EXPECT_EQ(face.index, 2);
    // The other styles were never asked: they are, once.
    int asked = 0;
    second.face("Arial", false, false, [&] { ++asked; return InstalledFace{"/fonts/Regular.ttf", 0}; });
    second.face("Arial", false, false, [&] { ++asked; return InstalledFace(); });
    EXPECT_EQ(asked, 1);
}

TEST(FontAnswerCache, NothingNewLeavesTheFileAlone) {
    Fixture fx;
    FontAnswerCache first = fx.cache();
    Learn(first);
    struct stat before;
    ASSERT_EQ(stat(fx.file.c_str(), &before), 0);
    EXPECT_EQ(before.st_mode & 0777, 0600u);

    FontAnswerCache second = fx.cache();
    ASSERT_TRUE(second.load(kNow));
    second.family("Helvetica", MustNotAsk<std::string>());
    EXPECT_TRUE(second.save(kNow));
    struct stat after;
    ASSERT_EQ(stat(fx.file.c_str(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);

    // A new answer is added to the stored ones.
    second.family("Courier", [] { return std::string("Nimbus Mono PS"); });
    EXPECT_TRUE(second.save(kNow));
    FontAnswerCache third = fx.cache();
    ASSERT_TRUE(third.load(kNow));
    EXPECT_EQ(third.family("Courier", MustNotAsk<std::string>()), "Nimbus Mono PS");
    EXPECT_EQ(third.family("Helvetica", MustNotAsk<std::string>()), "Nimbus Sans");
}

// Every change that could change fontconfig's answers makes them asked again.
TEST(FontAnswerCache, ChangesMakeStoredAnswersStale) {
    struct Case {
        const char* what;
        std::function<void(Fixture&)> change;
        std::string key;
        std::time_t loadAt;
    };
    const Case cases[] = {
        {"unchanged", [](Fixture&) {}, "key1", kNow},
        {"configuration edited", [](Fixture& fx) { WriteText(fx.watchedFile, "<fontconfig><alias/></fontconfig>"); },
         "key1", kNow},
        {"font added to a folder", [](Fixture& fx) { WriteText(fx.watchedFolder + "/new.ttf", "x"); }, "key1", kNow},
        {"configuration removed", [](Fixture& fx) { unlink(fx.watchedFile.c_str()); }, "key1", kNow},
        {"missing configuration appears", [](Fixture& fx) { WriteText(fx.missing, "<fontconfig/>"); }, "key1", kNow},
        {"other environment or program", [](Fixture&) {}, "key2", kNow},
        {"older than a day", [](Fixture&) {}, "key1", kNow + 24 * 60 * 60 + 1},
        {"made in the future (clock set back)", [](Fixture&) {}, "key1", kNow - 1},
        {"cut short", [](Fixture& fx) {
             const std::string text = ReadFile(fx.file);
             WriteText(fx.file, text.substr(0, text.rfind("end\n")));
         }, "key1", kNow},
        {"unknown line", [](Fixture& fx) { WriteText(fx.file, ReadFile(fx.file) + "odd\tline\n"); }, "key1", kNow},
        {"table short of a row", [](Fixture& fx) {
             std::string text = ReadFile(fx.file);
             const std::size_t row = text.find("font\tArial");
             text.erase(row, text.find('\n', row) + 1 - row);
             WriteText(fx.file, text);
         }, "key1", kNow},
        {"others may write the file", [](Fixture& fx) { chmod(fx.file.c_str(), 0620); }, "key1", kNow},
        {"the file is a link", [](Fixture& fx) {
             rename(fx.file.c_str(), (fx.file + ".real").c_str());
             symlink((fx.file + ".real").c_str(), fx.file.c_str());
         }, "key1", kNow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture fx;
        FontAnswerCache first = fx.cache();
        Learn(first);
        c.change(fx);

        FontAnswerCache later = fx.cache(c.key);
        const bool expectKept = std::string(c.what) == "unchanged";
        EXPECT_EQ(later.load(c.loadAt), expectKept);
        int asked = 0;
        const std::string family = later.family("Helvetica", [&] { ++asked; return std::string("Other Sans"); });
        EXPECT_EQ(family, expectKept ? "Nimbus Sans" : "Other Sans");
        EXPECT_EQ(asked, expectKept ? 0 : 1);
        // Nothing of the stale file survives: the table is asked again too.
        bool tableAsked = false;
        later.table([&] { tableAsked = true; return InstalledFontTable(); });
        EXPECT_EQ(tableAsked, !expectKept);
    }
}

TEST(FontAnswerCache, AnswersWithSeparatorsStayInTheProcess) {
    Fixture fx;
    FontAnswerCache first = fx.cache();
    first.table([] { return InstalledFontTable{{"Odd\tFace", "Odd"}}; });
    first.family("Tab\tName", [] { return std::string("Nimbus Sans"); });
    first.family("Helvetica", [] { return std::string("Line\nBreak"); });
    first.family("Times", [] { return std::string("Nimbus Roman"); });
    EXPECT_EQ(first.family("Tab\tName", MustNotAsk<std::string>()), "Nimbus Sans");
    ASSERT_TRUE(first.save(kNow));

    FontAnswerCache second = fx.cache();
    ASSERT_TRUE(second.load(kNow));
    EXPECT_EQ(second.family("Times", MustNotAsk<std::string>()), "Nimbus Roman");
    int asked = 0;
    second.family("Tab\tName", [&] { ++asked; return std::string(); });
    second.family("Helvetica", [&] { ++asked; return std::string(); });
    second.table([&] { ++asked; return InstalledFontTable(); });  // a partial table would be wrong
    EXPECT_EQ(asked, 3);
}

TEST(FontAnswerCache, NoWatchedPathsNothingStored) {
    TempDir dir;
    FontAnswerCache cache(dir / "answers", "key", [] { return std::vector<std::string>(); });
    cache.family("Helvetica", [] { return std::string("Nimbus Sans"); });
    EXPECT_FALSE(cache.save(kNow));
    EXPECT_NE(access((dir / "answers").c_str(), F_OK), 0);
    // Without a file the answers are still kept for the process.
    EXPECT_EQ(cache.family("Helvetica", MustNotAsk<std::string>()), "Nimbus Sans");
}
