#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/AsciiText.h"
#include "job/Paths.h"
#include "TestSupport.h"

using namespace lexaro;
using testsupport::TempDir;
using testsupport::WriteFile;

TEST(Paths, NamesOfPaths) {
    EXPECT_EQ(BaseNameOf("/in/report.pdf"), "report");
    EXPECT_EQ(BaseNameOf("/in/archive.tar.pdf"), "archive.tar");
    EXPECT_EQ(BaseNameOf("/in.d/README"), "README");
    EXPECT_EQ(FolderOf("/in/report.pdf"), "/in");
    EXPECT_EQ(FolderOf("report.pdf"), "");
    EXPECT_EQ(WithSlash("/a"), "/a/");
    EXPECT_EQ(WithSlash("/a/"), "/a/");
    EXPECT_EQ(WithoutSlash("/a/"), "/a");
    EXPECT_EQ(Trim("  x y \t"), "x y");
    EXPECT_EQ(Trim("   "), "");
}

TEST(AsciiText, WhiteSpaceIsExactlyTheSixAsciiBlanksForEveryByte) {
    const std::string blanks = " \t\n\r\v\f";
    for (int v = -128; v < 128; ++v) {
        const char c = static_cast<char>(v);
        const bool blank = v > 0 && blanks.find(c) != std::string::npos;
        EXPECT_EQ(IsAsciiSpace(c), blank) << v;
        EXPECT_EQ(IsAllSpace(std::string(3, c)), blank) << v;
        EXPECT_FALSE(IsAllSpace(std::string(" ") + c + "x")) << v;
    }
    EXPECT_TRUE(IsAllSpace(""));
    EXPECT_TRUE(IsAllSpace(blanks));
}

TEST(AsciiText, NextLineReadsTheLinesStdGetlineReads) {
    const std::string cases[] = {"", "a", "a\n", "a\nb", "a\n\nb\n", "\n", "\n\n", "a\r\nb\r\n",
                                 std::string("x\0y\nz", 5)};
    for (const std::string& text : cases) {
        std::vector<std::string> expected, got;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) expected.push_back(line);
        std::string line = "stale";
        for (std::size_t pos = 0; NextLine(text, pos, line);) got.push_back(line);
        EXPECT_EQ(got, expected) << "text of " << text.size() << " bytes";
    }
}

TEST(Paths, ReadWholeFileReadsEveryByteOrFails) {
    TempDir dir;
    std::string big(100000, 'x');
    big[5] = '\0';
    big[70000] = '\n';
    const std::pair<const char*, std::string> files[] = {{"empty", ""}, {"short", "abc\n"}, {"big", big}};
    for (const auto& f : files) {
        WriteFile(dir / f.first, f.second);
        std::string bytes = "stale";
        EXPECT_TRUE(ReadWholeFile(dir / f.first, bytes)) << f.first;
        EXPECT_EQ(bytes, f.second) << f.first;
    }
    std::string bytes = "stale";
    EXPECT_FALSE(ReadWholeFile(dir / "missing", bytes));
    EXPECT_EQ(bytes, "");
    bytes = "stale";
    EXPECT_FALSE(ReadWholeFile(dir.path(), bytes)) << "a folder";
    EXPECT_EQ(bytes, "");
}

TEST(Paths, DeleteTreeRemovesNestedFoldersAndReportsAnEmptyName) {
    TempDir dir;
    ASSERT_TRUE(MakeDirs(dir / "t/a/b/"));
    WriteFile(dir / "t/a/b/f.txt", "x");
    WriteFile(dir / "t/.rels", "x");
    EXPECT_TRUE(DeleteTree(dir / "t/"));
    EXPECT_FALSE(FileExists(dir / "t"));
    EXPECT_FALSE(DeleteTree(""));
    EXPECT_FALSE(DeleteTree(dir / "missing"));
}

TEST(Paths, DeleteTreeRemovesLinksNotWhatTheyPointAt) {
    TempDir dir;
    ASSERT_TRUE(MakeDirs(dir / "keep/inner/"));
    WriteFile(dir / "keep/inner/f.txt", "x");
    WriteFile(dir / "keep/g.txt", "y");
    ASSERT_TRUE(MakeDirs(dir / "t/sub/"));
    ASSERT_EQ(symlink((dir / "keep").c_str(), (dir / "t/folder-link").c_str()), 0);
    ASSERT_EQ(symlink((dir / "keep/g.txt").c_str(), (dir / "t/sub/file-link").c_str()), 0);
    ASSERT_EQ(symlink((dir / "nowhere").c_str(), (dir / "t/dangling").c_str()), 0);
    EXPECT_TRUE(DeleteTree(dir / "t"));
    EXPECT_FALSE(FileExists(dir / "t"));
    EXPECT_EQ(testsupport::ReadFile(dir / "keep/inner/f.txt"), "x");
    EXPECT_EQ(testsupport::ReadFile(dir / "keep/g.txt"), "y");
}

TEST(Paths, CopyFileReplacingNeverLeavesAHalfFile) {
    TempDir dir;
    WriteFile(dir / "from", "new");
    WriteFile(dir / "to", "old");
    EXPECT_TRUE(CopyFileReplacing(dir / "from", dir / "to"));
    EXPECT_EQ(testsupport::ReadFile(dir / "to"), "new");
    EXPECT_FALSE(CopyFileReplacing(dir / "missing", dir / "to"));
    EXPECT_EQ(testsupport::ReadFile(dir / "to"), "new");
    EXPECT_FALSE(CopyFileReplacing(dir / "from", dir / "no/such/folder/to"));
}
