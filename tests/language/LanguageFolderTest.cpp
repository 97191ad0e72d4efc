// Where the language files go: the application folder, or the per-user data
// folder when the application folder cannot be written.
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

TEST(LanguageDataFolder, IsTheApplicationFolderWhenItCanBeWritten) {
    TempFolder app;
    EXPECT_EQ(LanguageDataFolder(app.path()), app.path());
    EXPECT_EQ(LanguageDataFolder(WithoutSlash(app.path())), app.path());
    EXPECT_EQ(LanguageConfigPath(app.path()), app.path() + "CMAP/cmapfile");
    EXPECT_TRUE(TreeOf(app.path()).empty()) << "the write test leaves nothing behind";
}

TEST(LanguageDataFolder, FallsBackToTheUserDataFolderWhenReadOnly) {
    TempFolder temp;
    const std::string readOnly = ReadOnlyFolder(temp);
    {
        ScopedEnv dataHome("XDG_DATA_HOME", (temp.path() + "data").c_str());
        EXPECT_EQ(LanguageDataFolder(readOnly), temp.path() + "data/lexaro/");
        EXPECT_EQ(LanguageConfigPath(readOnly), temp.path() + "data/lexaro/CMAP/cmapfile");
    }
    {
        ScopedEnv dataHome("XDG_DATA_HOME", nullptr);
        ScopedEnv home("HOME", (temp.path() + "home").c_str());
        EXPECT_EQ(LanguageDataFolder(readOnly), temp.path() + "home/.local/share/lexaro/");
    }
}

TEST(LanguageDataFolder, KeepsAReadOnlyApplicationFolderThatHoldsTheSet) {
    if (geteuid() == 0) GTEST_SKIP() << "permission bits do not make a folder read-only for root";
    TempFolder temp;
    const std::string app = temp.path() + "app/";
    ExtractLanguageFiles(app);
    chmod(app.c_str(), 0555);
    ScopedEnv dataHome("XDG_DATA_HOME", (temp.path() + "data").c_str());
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
    ScopedEnv dataHome("XDG_DATA_HOME", (temp.path() + "data").c_str());
    StartLanguageExtraction(readOnly);
    ASSERT_TRUE(WaitForLanguageFiles(std::chrono::minutes(1)));
    const std::string user = temp.path() + "data/lexaro/";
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
        TempFolder app;
        if (k.first) WriteMapFile(app.path() + LanguageFiles[0].name, LanguageFiles[0].id);
        if (k.configuration) WriteMapFile(LanguageConfigPath(app.path()), kLanguageConfigId);
        const int fd = open(app.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(flock(fd, LOCK_EX), 0);
        StartLanguageExtraction(app.path());
        EXPECT_EQ(WaitForLanguageFiles(std::chrono::milliseconds(0)), !k.started) << k.what;
        close(fd);
        ASSERT_TRUE(WaitForLanguageFiles(std::chrono::minutes(1))) << k.what;
        const std::size_t expected = k.first ? (k.configuration ? 2 : 1) : LanguageFilesCount;
        EXPECT_EQ(TreeOf(app.path()).size(), expected) << k.what;
    }
}
