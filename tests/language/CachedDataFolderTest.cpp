// Data folders shared through the user's cache folder: reused, rebuilt when
// damaged, never taken from a folder that is not the user's own.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "LanguageTestSupport.h"
#include "job/Paths.h"
#include "language/CachedDataFolder.h"
#include "language/LayoutStamp.h"
#include "language/PopplerDataFolder.h"

using namespace lexaro;
using lexaro_test::ReadFile;
using lexaro_test::ScopedEnv;
using lexaro_test::TempFolder;
using lexaro_test::TreeOf;
using lexaro_test::WriteFile;

namespace {

// Gives what follows folder in path, so folder must end in a slash for the rest to come out
// relative: "/c/lexaro/" and "/c/lexaro/poppler-data/" give "poppler-data/". A path outside folder
// gives an empty string, which the tests read as "not in the cache".
std::string Under(const std::string& folder, const std::string& path) {
    return path.compare(0, folder.size(), folder) == 0 ? path.substr(folder.size()) : std::string();
}

// A small configuration and its layout, with the files it names.
struct Sample {
    // The root must end in a slash, since file names are appended to it directly. The
    // configuration is filled in before layoutOf reads it.
    explicit Sample(const std::string& root) {
        // Each file holds its own relative name, so reading through a link shows which source it
        // reaches: cMap/Col/V must read "cmaps/V".
        for (const char* file : {"map", "cid", "cmaps/H", "cmaps/V"}) WriteFile(root + file, file);
        config.unicodeMaps = {{"Enc", root + "map"}};
        config.cidToUnicode = {{"Col", root + "cid"}};
        config.cMapDirs = {{"Col", root + "cmaps"}};
        layout = PopplerDataFolder::layoutOf(config);
    }
    XpdfConfig config;
    // The first of each pair is the link's path inside the layout's folder.
    std::vector<DataLink> layout;
};

// What poppler-data holds, its folders' stamps left out.
std::set<std::string> Unstamped(const std::string& dataRoot) {
    // Only a stamp directly inside a layout folder is dropped. The text after the first slash must
    // be exactly kStampName, so the same name one level deeper stays in the set and fails the
    // comparison.
    std::set<std::string> files = TreeOf(dataRoot);
    for (auto it = files.begin(); it != files.end();) {
        const std::size_t slash = it->find('/');
        // Erasing from a set invalidates the iterator, so the loop goes on from the one erase
        // returns.
        it = slash != std::string::npos && it->substr(slash + 1) == kStampName ? files.erase(it) : std::next(it);
    }
    return files;
}

// The layout's links in its one folder.
std::set<std::string> LinksOf(const std::vector<DataLink>& layout) {
    std::set<std::string> files;
    // The folder name is put in front so that the set compares directly with a tree of
    // poppler-data. A second folder there, or any extra file, makes the two differ.
    for (const DataLink& link : layout) files.insert(LayoutFolderName(layout) + "/" + link.first);
    return files;
}

// Asks for the folder until a check stamps it: a check in the same clock
// tick as the folder's last change leaves it unstamped.
bool Stamped(const std::string& root, const std::vector<DataLink>& layout) {
    // The pauses alone add up to at least five seconds before this gives up.
    for (int i = 0; i < 5000; ++i) {
        const std::string folder = CachedDataFolder(root, layout);
        // With an empty folder the stamp's bare name would be looked up in the working directory,
        // so that case is ruled out first.
        if (!folder.empty() && FileExists(folder + kStampName)) return true;
        usleep(1000);
    }
    return false;
}

}  // namespace

TEST(CachedDataFolder, IsSharedByProcessesAndOutlivesThem) {
    TempFolder files, cache;
    Sample sample(files.path());
    const std::string root = cache.path() + "lexaro/";
    std::string first;
    {
        // The first object is gone before the second is made, so the second can only find the
        // folder on disk.
        PopplerDataFolder data(root);
        first = data.prepare(sample.config);
        // The folder's name comes from the layout, which is how separate processes with the same
        // configuration arrive at the same place.
        EXPECT_EQ(Under(root, first), "poppler-data/" + LayoutFolderName(sample.layout) + "/");
        EXPECT_EQ(ReadFile(first + "cMap/Col/V"), "cmaps/V");
        EXPECT_EQ(ReadFile(first + "unicodeMap/Enc"), "map");
        data.remove();
        EXPECT_TRUE(LayoutFolderMatches(first, sample.layout)) << "shared: stays";
    }
    PopplerDataFolder other(root);
    EXPECT_EQ(other.prepare(sample.config), first);
    EXPECT_EQ(TreeOf(root + "poppler-data").size(), sample.layout.size()) << "one folder, nothing half-made beside it";
    for (const std::string& folder : {root, root + "poppler-data/", first}) {
        struct stat st;
        ASSERT_EQ(lstat(folder.c_str(), &st), 0) << folder;
        // The mask strips the file type bits and leaves the permissions: the owner alone may
        // enter.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
    }
    EXPECT_NE(other.prepare(XpdfConfig()), first) << "another layout, another folder";
}

TEST(CachedDataFolder, ADamagedFolderIsRebuiltInPlace) {
    TempFolder files, cache, elsewhere;
    Sample sample(files.path());
    // This file stands for foreign data. It must survive every case, also those where a link leads
    // to its folder.
    WriteFile(elsewhere.path() + "keep", "keep");
    struct Case {
        const char* label;
        // The lambdas capture nothing, so they convert to plain function pointers and get both
        // folders as arguments.
        void (*damage)(const std::string& folder, const std::string& elsewhere);
        bool linksHold;  // the links are right, the folder is not
    } cases[] = {
        {"a link gone", [](const std::string& f, const std::string&) { unlink((f + "cMap/Col/H").c_str()); }, false},
        {"a link retargeted",
         [](const std::string& f, const std::string& e) {
             // symlink fails when the name is taken, so the right link has to go first.
             unlink((f + "unicodeMap/Enc").c_str());
             symlink((e + "keep").c_str(), (f + "unicodeMap/Enc").c_str());
         },
         false},
        {"a subfolder gone", [](const std::string& f, const std::string&) { DeleteTree(f + "nameToUnicode"); }, false},
        {"a file in its place",
         [](const std::string& f, const std::string&) {
             DeleteTree(f);
             // The folder's path ends in a slash, which a plain file's name cannot, hence
             // WithoutSlash.
             WriteFile(WithoutSlash(f), "x");
         },
         false},
        {"a link to another folder in its place",
         [](const std::string& f, const std::string& e) {
             DeleteTree(f);
             // A rebuild that wrote or deleted through this link would change elsewhere, which the
             // check of its tree below would show.
             symlink(e.c_str(), WithoutSlash(f).c_str());
         },
         false},
        {"open to others", [](const std::string& f, const std::string&) { chmod(f.c_str(), 0755); }, true},
    };
    const std::string root = cache.path() + "lexaro/";
    const std::string folder = CachedDataFolder(root, sample.layout);
    // Stops here on an empty path, because the damage functions would otherwise delete and link
    // relative to the working directory.
    ASSERT_FALSE(folder.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Damaged after a check vouched for it: the stamp must not hide it.
        ASSERT_TRUE(Stamped(root, sample.layout));
        c.damage(folder, elsewhere.path());
        // Proves that the damage took hold before the repair is asked for. Only the chmod case
        // still matches, as the links are compared and not the folder's mode.
        EXPECT_EQ(LayoutFolderMatches(folder, sample.layout), c.linksHold);
        // The same path must come back each time, which also lets the next case damage it again.
        EXPECT_EQ(CachedDataFolder(root, sample.layout), folder);
        EXPECT_TRUE(LayoutFolderMatches(folder, sample.layout));
        struct stat st;
        // With a trailing slash lstat would follow a link and report the folder behind it. Without
        // the slash it reports the link itself.
        ASSERT_EQ(lstat(WithoutSlash(folder).c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_EQ(TreeOf(elsewhere.path()), std::set<std::string>{"keep"}) << "what a link pointed to is untouched";
        EXPECT_EQ(Unstamped(root + "poppler-data"), LinksOf(sample.layout)) << "the damaged one is gone";
    }
}

TEST(CachedDataFolder, AFolderThatIsNotTheUsersOwnIsNotUsed) {
    TempFolder files, cache, elsewhere;
    Sample sample(files.path());
    struct Case {
        const char* label;
        // Sets up cacheRoot; false when this user cannot make the case.
        bool (*arrange)(const std::string& root, const std::string& elsewhere);
    } cases[] = {
        {"the cache root is a link",
         [](const std::string& r, const std::string& e) { return symlink(e.c_str(), WithoutSlash(r).c_str()) == 0; }},
        {"poppler-data is a link",
         [](const std::string& r, const std::string& e) {
             return mkdir(r.c_str(), 0700) == 0 && symlink(e.c_str(), (r + "poppler-data").c_str()) == 0;
         }},
        {"poppler-data is open to others",
         [](const std::string& r, const std::string&) {
             // The umask takes bits away from mkdir's mode, so the open mode is set by a separate
             // chmod.
             return mkdir(r.c_str(), 0700) == 0 && mkdir((r + "poppler-data").c_str(), 0700) == 0 &&
                    chmod((r + "poppler-data").c_str(), 0777) == 0;
         }},
        {"poppler-data belongs to another user",
         [](const std::string& r, const std::string&) {
             return mkdir(r.c_str(), 0700) == 0 && mkdir((r + "poppler-data").c_str(), 0700) == 0 &&
                    chown((r + "poppler-data").c_str(), geteuid() + 1, getegid()) == 0;
         }},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The count also names the root, 0/ then 1/ and so on, so each arranged case starts with a
        // folder of its own.
        const std::string root = cache.path() + std::to_string(made) + "/";
        if (!c.arrange(root, elsewhere.path())) continue;  // chown needs root
        ++made;
        // The cache refuses with an empty path. It does not repair such a folder, unlike a damaged
        // layout folder inside a good poppler-data.
        EXPECT_EQ(CachedDataFolder(root, sample.layout), "");
        EXPECT_TRUE(TreeOf(elsewhere.path()).empty()) << "nothing made through a link";
        // The refusal must not reach the user: prepare falls back to a folder outside the root,
        // and its links still work.
        PopplerDataFolder data(root);
        const std::string folder = data.prepare(sample.config);
        EXPECT_EQ(Under(root, folder), "") << "a temporary folder instead";
        EXPECT_EQ(ReadFile(folder + "unicodeMap/Enc"), "map");
    }
    // Three cases need no privilege. Only the change of owner may be skipped.
    EXPECT_GE(made, 3);
}

TEST(CachedDataFolder, ProcessesBuildingAtOnceAllGetTheWholeFolder) {
    TempFolder files, cache;
    Sample sample(files.path());
    const std::string root = cache.path() + "lexaro/";
    // A folder left half-built by a process that died is swept; a live one's is not.
    const pid_t dead = fork();
    // _exit leaves at once, without running the exit handlers and buffered output copied from the
    // parent.
    if (dead == 0) _exit(0);
    // Until it is waited for, the ended child still holds its process id as a zombie. Afterwards
    // the id names no process.
    waitpid(dead, nullptr, 0);
    // The name carries the builder's process id, which is what tells an abandoned folder from one
    // still being built.
    const std::string abandoned = root + "poppler-data/.tmp-" + std::to_string(dead) + "-abcdef/";
    const std::string building = root + "poppler-data/.tmp-" + std::to_string(getpid()) + "-abcdef/";
    WriteFile(abandoned + "cMap/x", "x");
    WriteFile(building + "cMap/x", "x");
    // WriteFile created these folders on the way, so their modes are set here. A poppler-data open
    // to others would be refused, as the test above shows.
    chmod(root.c_str(), 0700);
    chmod((root + "poppler-data").c_str(), 0700);

    std::vector<pid_t> children;
    for (int i = 0; i < 6; ++i) {
        const pid_t pid = fork();
        // The child must never leave this block, or it would go on forking and later delete the
        // parent's temporary folders.
        if (pid == 0) {
            const std::string folder = CachedDataFolder(root, sample.layout);
            // A failed expectation in a child would not reach the parent's test result, so the
            // outcome travels as the exit code.
            _exit(!folder.empty() && LayoutFolderMatches(folder, sample.layout) ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // The exit code means something only when the child ended by itself, so a crash counts as
        // a failure too.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_FALSE(FileExists(abandoned));
    EXPECT_TRUE(FileExists(building));
    // Our own half-built folder was rightly kept, but its cMap/x would spoil the comparison below.
    DeleteTree(building);
    EXPECT_EQ(Unstamped(root + "poppler-data"), LinksOf(sample.layout));
}

TEST(CachedDataFolder, TheUsersCacheFolder) {
    // An XDG_CACHE_HOME that is unset, empty or relative gives way to .cache under HOME. Without
    // an absolute HOME either, the answer is empty. A trailing slash in either one is not doubled.
    struct Case {
        const char* cacheHome;
        const char* home;
        const char* expected;
    } cases[] = {{"/c", "/h", "/c/lexaro/"},          {"/c/", "/h", "/c/lexaro/"},
                 {"relative", "/h", "/h/.cache/lexaro/"}, {nullptr, "/h/", "/h/.cache/lexaro/"},
                 {"", "/h", "/h/.cache/lexaro/"},         {nullptr, nullptr, ""},
                 {nullptr, "relative", ""}};
    for (const Case& c : cases) {
        // Building a std::string from a null pointer is undefined, so unset variables get a label
        // of their own.
        SCOPED_TRACE(std::string(c.cacheHome ? c.cacheHome : "(unset)") + " " + (c.home ? c.home : "(unset)"));
        ScopedEnv cacheHome("XDG_CACHE_HOME", c.cacheHome);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(UserCacheFolder(), c.expected);
    }
}
