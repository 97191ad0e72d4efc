#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "job/OutputName.h"
#include "job/Paths.h"
#include "job/WorkingFolder.h"

using namespace lexaro;
using testsupport::ListFolder;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

const std::string kStamp = " 2026-12-16 13-00-00";

TEST(OutputName, FitsTheFileSystemsLimitAtACharacterBoundary) {
    const std::string e = "\xC3\xA9";  // é, two bytes
    std::string accents;
    for (int i = 0; i < 150; ++i) accents += e;
    const struct {
        std::string base;
        int attempt;
        std::string expected;
    } cases[] = {
        {"report", 1, "report" + kStamp + ".docx"},
        {"report", 2, "report" + kStamp + " (2).docx"},
        {"report", 12, "report" + kStamp + " (12).docx"},
        {"", 1, "document" + kStamp + ".docx"},
        {std::string(240, 'x'), 1, std::string(255 - 25, 'x') + kStamp + ".docx"},
        {std::string(240, 'x'), 3, std::string(255 - 29, 'x') + kStamp + " (3).docx"},
        // 230 bytes of room: 115 whole two-byte characters.
        {accents, 1, accents.substr(0, 230) + kStamp + ".docx"},
        // 229 bytes after the "a": the character cut in half is left out.
        {"a" + accents, 1, "a" + accents.substr(0, 228) + kStamp + ".docx"},
    };
    for (const auto& c : cases) {
        const std::string name = OutputFileName(c.base, kStamp, c.attempt);
        EXPECT_EQ(name, c.expected) << c.base.size() << " bytes, attempt " << c.attempt;
        EXPECT_LE(name.size(), kMaxFileNameBytes);
    }
}

TEST(OutputName, PlacingNeverReplacesAFile) {
    TempDir dir;
    WriteFile(dir / ("doc" + kStamp + ".docx"), "the user's");
    WriteFile(dir / ("doc" + kStamp + " (2).docx"), "an earlier result");
    WriteFile(dir / "one.zip", "one");
    WriteFile(dir / "two.zip", "two");
    const std::string first = PlaceExclusively(dir / "one.zip", dir.path(), "doc", kStamp);
    const std::string second = PlaceExclusively(dir / "two.zip", dir.path(), "doc", kStamp);
    EXPECT_EQ(first, dir / ("doc" + kStamp + " (3).docx"));
    EXPECT_EQ(second, dir / ("doc" + kStamp + " (4).docx"));
    EXPECT_EQ(ReadFile(first), "one");
    EXPECT_EQ(ReadFile(second), "two");
    EXPECT_EQ(ReadFile(dir / ("doc" + kStamp + ".docx")), "the user's");
    EXPECT_EQ(ReadFile(dir / ("doc" + kStamp + " (2).docx")), "an earlier result");
    EXPECT_EQ(ListFolder(dir.path()).size(), 4u);  // the temporary names are gone
    EXPECT_EQ(PlaceExclusively(dir / "missing.zip", dir.path(), "doc", kStamp), "");
}

TEST(WorkingFolder, IsNewHiddenAndGoesWithEverythingInIt) {
    TempDir dir;
    std::string path;
    {
        WorkingFolder a, b;
        ASSERT_TRUE(a.create(dir.path()));
        ASSERT_TRUE(b.create(dir.path()));
        EXPECT_NE(a.path(), b.path());
        EXPECT_EQ(FileNameOf(WithoutSlash(a.path())).rfind(".lexaro-", 0), 0u) << a.path();
        path = a.path();
        ASSERT_TRUE(MakeDirs(path + "deep/er"));
        WriteFile(path + "deep/er/file", "x");
        b.remove();
        EXPECT_EQ(ListFolder(dir.path()).size(), 1u);
    }
    EXPECT_TRUE(ListFolder(dir.path()).empty());
    WorkingFolder none;
    EXPECT_FALSE(none.create(dir / "missing/folder"));
    EXPECT_FALSE(none.exists());
}

}  // namespace

namespace {

// A file stopped part-way says which pages it holds.
TEST(OutputName, PartialNoteNamesThePagesDone) {
    const std::vector<int> all = {1, 2, 3, 4, 5};
    const std::vector<int> picked = {3, 1, 4, 5};
    EXPECT_EQ(PartialNameNote(all, 0, 300), "");
    EXPECT_EQ(PartialNameNote(all, 1, 300), " (page 1 of 300)");
    EXPECT_EQ(PartialNameNote(all, 4, 300), " (pages 1-4 of 300)");
    EXPECT_EQ(PartialNameNote({83, 84}, 2, 300), " (pages 83-84 of 300)");
    EXPECT_EQ(PartialNameNote(picked, 3, 5), " (3 of 4 selected pages)");
    EXPECT_EQ(PartialNameNote(all, 99, 5), " (pages 1-5 of 5)");
    EXPECT_EQ(OutputFileName("report", PartialNameNote(all, 4, 300), 2), "report (pages 1-4 of 300) (2).docx");
}

}  // namespace
