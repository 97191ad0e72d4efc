// Where the language files go: the user's cache folder, never the
// application folder (the package owns it), unless the set is shipped there.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "language/LanguageData.h"
#include "LanguageTestSupport.h"
#include "job/Paths.h"

using namespace lexaro;
using lexaro_test::ScopedEnv;
using lexaro_test::TempFolder;
using lexaro_test::TreeOf;

namespace {

// An existing folder in which no file can be created, for root as well:
// permission bits do not stop root, so root gets a folder of /proc.
std::string ReadOnlyFolder(const TempFolder& temp) {
    if (geteuid() == 0) return "/proc/self/";
    const std::string folder = temp.path() + "app/";
    MakeDirs(folder);
    chmod(folder.c_str(), 0555);
    return folder;
}

}  // namespace

// A writable application folder (as root's /usr/lib/lexaro/ is) still gets
// nothing: the set goes to the user's cache folder.
TEST(LanguageDataFolder, IsTheUsersCacheFolderEvenWhenTheApplicationFolderCanBeWritten) {
    TempFolder temp;
    const std::string app = temp.path() + "writable-app/";
    MakeDirs(app);
    for (const std::string& folder : {app, ReadOnlyFolder(temp)}) {
        {
            ScopedEnv cacheHome("XDG_CACHE_HOME", (temp.path() + "cache").c_str());
            EXPECT_EQ(LanguageDataFolder(folder), temp.path() + "cache/lexaro/");
            EXPECT_EQ(LanguageDataFolder(WithoutSlash(folder)), temp.path() + "cache/lexaro/");
            EXPECT_EQ(LanguageConfigPath(folder), temp.path() + "cache/lexaro/CMAP/cmapfile");
        }
        {
            ScopedEnv cacheHome("XDG_CACHE_HOME", nullptr);
            ScopedEnv home("HOME", (temp.path() + "home").c_str());
            EXPECT_EQ(LanguageDataFolder(folder), temp.path() + "home/.cache/lexaro/");
        }
        {
            // No home at all: no folder, and Poppler's own data is used.
            ScopedEnv cacheHome("XDG_CACHE_HOME", nullptr);
            ScopedEnv home("HOME", nullptr);
            EXPECT_EQ(LanguageConfigPath(folder), "");
        }
    }
    ScopedEnv cacheHome("XDG_CACHE_HOME", (temp.path() + "cache").c_str());
    StartLanguageExtraction(app);
    ASSERT_TRUE(WaitForLanguageFiles(std::chrono::minutes(1)));
    EXPECT_TRUE(TreeOf(app).empty());
    EXPECT_EQ(TreeOf(temp.path() + "cache/lexaro/").size(), LanguageFilesCount);
}

// Poppler reads its configuration from the folder: one that others may write
// (or a link to one) is not used, and Poppler's own data serves instead.
TEST(LanguageDataFolder, IsNeverACacheFolderOthersMayWrite) {
    TempFolder temp;
    const std::string app = temp.path() + "app/";
    MakeDirs(app);
    const std::string shared = temp.path() + "shared/";
    MakeDirs(shared + "lexaro");
    chmod((shared + "lexaro").c_str(), 0777);
    MakeDirs(temp.path() + "linked");
    ASSERT_EQ(symlink((shared + "lexaro").c_str(), (temp.path() + "linked/lexaro").c_str()), 0);
    for (const char* cache : {"shared", "linked"}) {
        ScopedEnv cacheHome("XDG_CACHE_HOME", (temp.path() + cache).c_str());
        EXPECT_EQ(LanguageDataFolder(app), "") << cache;
        EXPECT_EQ(LanguageConfigPath(app), "") << cache;
        ExtractLanguageFiles(LanguageDataFolder(app));
        EXPECT_TRUE(TreeOf(shared + "lexaro/").empty()) << cache;
    }
}

TEST(LanguageDataFolder, KeepsAnApplicationFolderThatShipsTheSet) {
    TempFolder temp;
    const std::string app = temp.path() + "app/";
    ExtractLanguageFiles(app);
    chmod(app.c_str(), 0555);
    ScopedEnv cacheHome("XDG_CACHE_HOME", (temp.path() + "cache").c_str());
    EXPECT_EQ(LanguageDataFolder(app), app);
}

TEST(ExtractLanguageFiles, WritesNothingIntoAReadOnlyFolderAndReportsNothing) {
    TempFolder temp;
    const std::string readOnly = ReadOnlyFolder(temp);
    ExtractLanguageFiles(readOnly);
    EXPECT_FALSE(FileExists(readOnly + "CMAP"));
}

TEST(LanguageExtraction, RunsOnAWorkerAndIsAwaited) {
    EXPECT_TRUE(WaitForLanguageFiles(std::chrono::milliseconds(0))) << "nothing started, nothing to wait for";

    TempFolder temp;
    const std::string readOnly = ReadOnlyFolder(temp);
    ScopedEnv cacheHome("XDG_CACHE_HOME", (temp.path() + "cache").c_str());
    StartLanguageExtraction(readOnly);
    ASSERT_TRUE(WaitForLanguageFiles(std::chrono::minutes(1)));
    const std::string user = temp.path() + "cache/lexaro/";
    EXPECT_EQ(TreeOf(user).size(), LanguageFilesCount);
    EXPECT_TRUE(FileExists(user + "CMAP/cmapfile"));
    EXPECT_EQ(LanguageConfigPath(readOnly), user + "CMAP/cmapfile");

    // The next start finds the set there and leaves it alone.
    StartLanguageExtraction(readOnly);
    EXPECT_TRUE(WaitForLanguageFiles(std::chrono::minutes(1)));
    EXPECT_EQ(TreeOf(user).size(), LanguageFilesCount);
}

// Only a set short of its configuration (written last) needs a worker: with
// the folder locked as by another process writing the set, a worker started
// for the folder is still running, while a whole set starts none.
TEST(LanguageExtraction, StartsAWorkerOnlyForASetWithoutItsConfiguration) {
    struct Case {
        const char* what;
        bool first, configuration;  // the probe files present beforehand
        bool started;
    };
    const Case cases[] = {
        {"empty folder", false, false, true},
        {"only the first file", true, false, true},
        {"whole set", true, true, false},
    };
    for (const Case& k : cases) {
        TempFolder app, temp;
        ScopedEnv cacheHome("XDG_CACHE_HOME", (temp.path() + "cache").c_str());
        const std::string user = temp.path() + "cache/lexaro/";
        MakeDirs(user);
        chmod(user.c_str(), 0700);  // the user's own, as the program makes it
        if (k.first) WriteMapFile(user + LanguageFiles[0].name, LanguageFiles[0].id);
        if (k.configuration) WriteMapFile(LanguageConfigPath(app.path()), kLanguageConfigId);
        const int fd = open(user.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(flock(fd, LOCK_EX), 0);
        StartLanguageExtraction(app.path());
        EXPECT_EQ(WaitForLanguageFiles(std::chrono::milliseconds(0)), !k.started) << k.what;
        close(fd);
        ASSERT_TRUE(WaitForLanguageFiles(std::chrono::minutes(1))) << k.what;
        const std::size_t expected = k.first ? (k.configuration ? 2 : 1) : LanguageFilesCount;
        EXPECT_EQ(TreeOf(user).size(), expected) << k.what;
        EXPECT_TRUE(TreeOf(app.path()).empty()) << k.what;
    }
}
