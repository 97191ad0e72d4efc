/*
 * These tests write the fixed parts of a Word package into temporary folders and read the whole
 * folder back as a map from path to bytes. Comparing such maps shows which parts exist and whether
 * two ways of writing a package give the same result. The failure tests put a file or folder in
 * the way and expect -1 instead of 0.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "docx/TemplateParts.h"
#include "TestSupport.h"

using lexaro::ExtendContentTypes;
using lexaro::WriteTemplateParts;
using testsupport::ListFolder;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// Every file below folder, by its path inside it, with its bytes.
void ReadTree(const std::string& folder, const std::string& prefix, std::map<std::string, std::string>& files) {
    // The prefix is empty or ends in a slash, so names can be appended directly. Folders add only
    // the files inside them, so an empty folder leaves no trace in the map.
    for (const std::string& name : ListFolder(folder + prefix)) {
        const std::string path = prefix + name;
        if (lexaro::IsDirectory(folder + path))
            ReadTree(folder, path + "/", files);
        else
            files[path] = ReadFile(folder + path);
    }
}

// The folder must end in a slash, because paths are joined to it as plain text. The map is sorted,
// so the order in which files are listed does not affect a comparison.
std::map<std::string, std::string> Tree(const std::string& folder) {
    std::map<std::string, std::string> files;
    ReadTree(folder, "", files);
    return files;
}

}  // namespace

TEST(TemplateParts, WritesEveryPartAndThePictureTypesInOneGo) {
    TempDir dir;
    const std::string plain = dir / "plain/", extended = dir / "extended/", direct = dir / "direct/pkg/";
    ASSERT_EQ(WriteTemplateParts(plain), 0);
    ASSERT_EQ(WriteTemplateParts(extended), 0);
    // The picture types are added afterwards here and during writing in the next call; both
    // packages must come out the same, byte for byte.
    ExtendContentTypes(extended);
    ASSERT_EQ(WriteTemplateParts(direct, true), 0);  // its parent is made too

    const auto parts = Tree(plain);
    const char* const expected[] = {"[Content_Types].xml", "_rels/.rels", "docProps/app.xml", "docProps/core.xml",
                                    "word/_rels/document.xml.rels", "word/document.xml", "word/endnotes.xml",
                                    "word/fontTable.xml", "word/footnotes.xml", "word/settings.xml",
                                    "word/styles.xml", "word/theme/theme1.xml", "word/webSettings.xml"};
    // Together with the search for each name below, the equal count rules out extra parts.
    ASSERT_EQ(parts.size(), sizeof expected / sizeof *expected);
    for (const char* name : expected) {
        // Checked before the calls to at, which throws for a missing name.
        ASSERT_EQ(parts.count(name), 1u) << name;
        EXPECT_FALSE(parts.at(name).empty()) << name;
    }
    EXPECT_EQ(parts.at("_rels/.rels"), lexaro::kPackageRelationships);
    EXPECT_EQ(parts.at("[Content_Types].xml").find("Extension=\"png\""), std::string::npos);

    const auto withTypes = Tree(direct);
    EXPECT_EQ(withTypes, Tree(extended));
    EXPECT_NE(withTypes.at("[Content_Types].xml").find("<Default Extension=\"jpg\" ContentType=\"image/jpeg\"/>"
                                                        "<Default Extension=\"png\" ContentType=\"image/png\"/>"
                                                        "</Types>"),
              std::string::npos);
}

TEST(TemplateParts, FailsWhereThePackageFolderCannotBeMade) {
    TempDir dir;
    // A regular file stands where a folder is needed: first as the parent of the package folder,
    // then as the package folder itself.
    WriteFile(dir / "file", "x");
    EXPECT_EQ(WriteTemplateParts(dir / "file/pkg/"), -1);
    EXPECT_EQ(WriteTemplateParts(dir / "file/", true), -1);
}

// A part that cannot be written leaves a package whose content types name a
// missing part: the caller must hear of it even though the relationships
// were written.
TEST(TemplateParts, FailsWhenAnyPartCannotBeWritten) {
    for (const char* part : {"word/styles.xml", "[Content_Types].xml", "docProps/app.xml"}) {
        SCOPED_TRACE(part);
        // A new folder for each pass, so that the obstacle from one part does not affect the next.
        TempDir dir;
        const std::string package = dir / "pkg/";
        ASSERT_TRUE(lexaro::MakeDirs(package + part));  // a folder where the part's file goes
        EXPECT_EQ(WriteTemplateParts(package, true), -1);
        EXPECT_FALSE(ReadFile(package + "_rels/.rels").empty());  // the rest is still written
    }
}
