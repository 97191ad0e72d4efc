// The stored language files and their extraction.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "language/LanguageData.h"
#include "LanguageTestSupport.h"
#include "job/Paths.h"

using namespace lexaro;
using lexaro_test::ReadFile;
using lexaro_test::TempFolder;
using lexaro_test::TreeOf;
using lexaro_test::WriteFile;

namespace {

// The length is passed explicitly, so zero bytes inside a stored file do not cut it short.
std::string StoredBytes(const EmbeddedFile& file) {
    return std::string(reinterpret_cast<const char*>(file.begin), file.size());
}

// The length is tested first, because the subtraction would wrap around for a text shorter than
// the ending.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Where poppler-data keeps the file stored under name (Poppler's layout has
// no extensions and keeps CMaps by collection).
std::string PopplerSourceOf(const std::string& name) {
    // Only the four languages with a CMap folder are listed. at() throws for any other, so a new
    // one must be added here.
    static const std::map<std::string, std::string> collections = {
        {"japanese", "Adobe-Japan1"}, {"korean", "Adobe-Korea1"},
        {"simplified", "Adobe-GB1"},  {"traditional", "Adobe-CNS1"}};
    const std::string file = FileNameOf(name);
    const std::string folder = FolderOf(name);
    // CMAP/japanese/CMap/78-RKSJ-V becomes cMap/Adobe-Japan1/78-RKSJ-V: the collection is looked
    // up by the folder above CMap.
    if (FileNameOf(folder) == "CMap")
        return std::string(LEXARO_POPPLER_DATA_DIR) + "cMap/" + collections.at(FileNameOf(FolderOf(folder))) + "/" + file;
    // Here the extension names the folder and is then dropped: CMAP/arabic/ISO-8859-6.unicodeMap
    // becomes unicodeMap/ISO-8859-6.
    for (const char* kind : {"cidToUnicode", "unicodeMap", "nameToUnicode"})
        if (EndsWith(file, std::string(".") + kind))
            return std::string(LEXARO_POPPLER_DATA_DIR) + kind + "/" + BaseNameOf(file);
    // The configuration ends up here, as it has no counterpart in poppler-data.
    return std::string();
}

// A set, so that it compares with TreeOf whatever the order. The order is checked separately, on
// the array itself.
std::set<std::string> StoredNames() {
    std::set<std::string> names;
    for (std::size_t i = 0; i < LanguageFilesCount; ++i) names.insert(LanguageFiles[i].name);
    return names;
}

}  // namespace

TEST(LanguageFiles, HoldTheStoredSetInWritingOrder) {
    // An assertion that stops the test, since the fixed indexes 179 and 180 below rely on it.
    ASSERT_EQ(LanguageFilesCount, 181u);
    // Ids run from 183 without gaps to 361, then the Turkish map and the
    // configuration, which is written last.
    for (std::size_t i = 0; i + 2 < LanguageFilesCount; ++i) EXPECT_EQ(LanguageFiles[i].id, 183 + int(i)) << i;
    // The loop above ends at index 178 with id 183 + 178 = 361, so this entry is the first whose
    // id does not follow from its index.
    EXPECT_EQ(LanguageFiles[179].id, 365);
    EXPECT_STREQ(LanguageFiles[179].name, "CMAP/turkish/ISO-8859-9.unicodeMap");
    EXPECT_EQ(LanguageFiles[180].id, kLanguageConfigId);
    EXPECT_STREQ(LanguageFiles[180].name, "CMAP/cmapfile");

    // Folder by folder, each language folder before its CMap folder.
    std::vector<std::string> folders;
    std::map<std::string, int> perFolder;
    for (std::size_t i = 0; i < LanguageFilesCount; ++i) {
        const std::string folder = FolderOf(LanguageFiles[i].name);
        // A folder is noted whenever it differs from the one before. Files of one folder that are
        // not stored together would list it twice and fail the comparison.
        if (folders.empty() || folders.back() != folder) folders.push_back(folder);
        ++perFolder[folder];
    }
    const std::vector<std::string> expected = {
        "CMAP/arabic", "CMAP/cyri", "CMAP/greek", "CMAP/hebrew", "CMAP/japanese", "CMAP/japanese/CMap",
        "CMAP/korean", "CMAP/korean/CMap", "CMAP/latin2", "CMAP/simplified", "CMAP/simplified/CMap",
        "CMAP/thai", "CMAP/traditional", "CMAP/traditional/CMap", "CMAP/turkish", "CMAP"};
    EXPECT_EQ(folders, expected);
    // The counts agree with the ids sampled below: the Japanese CMaps run from 194 to 249, which
    // makes 56, and the simplified Chinese ones from 282 to 314, which makes 33.
    EXPECT_EQ(perFolder["CMAP/japanese/CMap"], 56);
    EXPECT_EQ(perFolder["CMAP/korean/CMap"], 25);
    EXPECT_EQ(perFolder["CMAP/simplified/CMap"], 33);
    EXPECT_EQ(perFolder["CMAP/traditional/CMap"], 42);

    // Many of these sit at the edge of a folder, where a file added or lost would first shift the
    // ids.
    const std::map<int, std::string> samples = {
        {183, "CMAP/arabic/ISO-8859-6.unicodeMap"},
        {185, "CMAP/cyri/KOI8-R.unicodeMap"},
        {190, "CMAP/japanese/Adobe-Japan1.cidToUnicode"},
        {193, "CMAP/japanese/Shift-JIS.unicodeMap"},
        {194, "CMAP/japanese/CMap/78-EUC-H"},
        {200, "CMAP/japanese/CMap/78-RKSJ-V"},
        {249, "CMAP/japanese/CMap/WP-Symbol"},
        {250, "CMAP/korean/Adobe-Korea1.cidToUnicode"},
        {276, "CMAP/korean/CMap/UniKS-UTF16-V"},
        {277, "CMAP/latin2/Latin2.unicodeMap"},
        {282, "CMAP/simplified/CMap/Adobe-GB1-0"},
        {314, "CMAP/simplified/CMap/UniGB-UTF16-V"},
        {316, "CMAP/thai/TIS-620.unicodeMap"},
        {319, "CMAP/traditional/Big5ascii.unicodeMap"},
        {329, "CMAP/traditional/CMap/B5pc-V"},
        {361, "CMAP/traditional/CMap/UniCNS-UTF16-V"},
    };
    for (const auto& sample : samples) {
        const EmbeddedFile* file = FindEmbedded(LanguageFiles, LanguageFilesCount, sample.first);
        // Stops before the pointer is used, should the id not be found.
        ASSERT_NE(file, nullptr) << sample.first;
        EXPECT_EQ(file->name, sample.second);
    }
}

TEST(LanguageFiles, AreTheDataOfPopplerData) {
    // Leaves out the last entry, the configuration, for which PopplerSourceOf has no answer.
    for (std::size_t i = 0; i + 1 < LanguageFilesCount; ++i) {
        const std::string source = PopplerSourceOf(LanguageFiles[i].name);
        ASSERT_FALSE(source.empty()) << LanguageFiles[i].name;
        // Two empty texts would compare as equal, so the size is checked on its own.
        EXPECT_GT(LanguageFiles[i].size(), 0u) << LanguageFiles[i].name;
        // Compared inside EXPECT_TRUE so that a mismatch prints the two names and not the whole
        // contents of both files.
        EXPECT_TRUE(StoredBytes(LanguageFiles[i]) == ReadFile(source)) << LanguageFiles[i].name << " vs " << source;
    }
    // The Turkish file is a real unicode map, not the configuration again.
    const std::string turkish = StoredBytes(LanguageFiles[179]);
    EXPECT_NE(turkish, StoredBytes(LanguageFiles[180]));
    // The configuration begins with this word, so finding it would mean that the wrong text was
    // stored.
    EXPECT_EQ(turkish.find("textEncoding"), std::string::npos);
}

TEST(LanguageFiles, ConfigurationTextHasItsLines) {
    const std::string text = StoredBytes(LanguageFiles[180]);
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Only text closed by CR LF becomes a line. After the last one, start stands just behind it,
    // so it equals the size only when nothing follows.
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "every line ends with CR LF";
    // The loop splits at CR LF pairs only and would keep a lone CR or LF inside a line. Such a
    // stray character makes the counts differ.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), std::count(text.begin(), text.end(), '\r'));
    // Blank lines count as well. The test stops here on a mismatch, because the indexes below
    // reach up to 65.
    ASSERT_EQ(lines.size(), 66u);
    EXPECT_EQ(lines[0], "textEncoding\tUTF-8");
    EXPECT_EQ(lines[1], "textPageBreaks\tno");
    // The separators are compared exactly: a space here, a tab in the two lines before.
    EXPECT_EQ(lines[2], "continuousView no");
    EXPECT_EQ(lines[3], "initialZoom 100");
    EXPECT_EQ(lines[5], "#----- Japanese ----- ");
    EXPECT_EQ(lines[6], "cidToUnicode\tAdobe-Japan1\t./cmap/japanese/Adobe-Japan1.cidToUnicode");
    EXPECT_EQ(lines[10], "cMapDir\tAdobe-Japan1\t./cmap/japanese/CMap");
    EXPECT_EQ(lines[11], "toUnicodeDir\t./cmap/japanese/CMap");
    // A leading # switches a command off, so the Cyrillic and Thai maps are stored and extracted
    // but not in force.
    EXPECT_EQ(lines[38], "#nameToUnicode\t./cmap/cyri/Bulgarian.nameToUnicode");
    EXPECT_EQ(lines[39], "#unicodeMap\tKOI8-R\t./cmap/cyri/KOI8-R.unicodeMap");
    EXPECT_EQ(lines[58], "#unicodeMap\tTIS-620\t./cmap/thai/TIS-620.unicodeMap");
    EXPECT_EQ(lines[62], "unicodeMap\tISO-8859-9\t./cmap/turkish/ISO-8859-9.unicodeMap");
    EXPECT_EQ(lines[63], "#----- end Turkish support package");
    // Two empty lines follow this one, so the text ends in three CR LF pairs.
    EXPECT_EQ(lines[64], "");
    EXPECT_EQ(lines[65], "");
}

TEST(ExtractLanguageFiles, WritesTheWholeSetByteForByteIntoAnEmptyFolder) {
    TempFolder app;
    ExtractLanguageFiles(app.path());
    // Exactly the stored names, nothing left over (no temporary files).
    EXPECT_EQ(TreeOf(app.path()), StoredNames());
    // The tree above compares names only, so the contents are compared here, the configuration
    // included.
    for (std::size_t i = 0; i < LanguageFilesCount; ++i)
        EXPECT_TRUE(ReadFile(app.path() + LanguageFiles[i].name) == StoredBytes(LanguageFiles[i]))
            << LanguageFiles[i].name;
}

TEST(ExtractLanguageFiles, WritesNothingWhenEitherProbeExists) {
    // The probes are the last and the first file of the stored order. Either one alone stops the
    // whole extraction, even though all other files are missing.
    for (const char* probe : {"CMAP/cmapfile", "CMAP/arabic/ISO-8859-6.unicodeMap"}) {
        // A fresh folder for each probe, so that the first cannot answer for the second.
        TempFolder app;
        WriteFile(app.path() + probe, "left by an earlier start");
        ExtractLanguageFiles(app.path());
        EXPECT_EQ(TreeOf(app.path()), std::set<std::string>{probe}) << probe;
        // The file found is left as it is, even when its content is not the stored one.
        EXPECT_EQ(ReadFile(app.path() + probe), "left by an earlier start");
    }
}

TEST(ExtractLanguageFiles, AddsTheTrailingSlashOnce) {
    TempFolder app;
    const std::string bare = WithoutSlash(app.path());
    const std::vector<std::string> paths = LanguageFilePaths(bare);
    EXPECT_EQ(paths, LanguageFilePaths(app.path()));
    for (const std::string& path : paths) {
        EXPECT_EQ(path.find("//"), std::string::npos) << path;
        // The 5 is the length of "CMAP/", so this tests that each path begins with the folder and
        // CMAP/.
        EXPECT_EQ(path.compare(0, app.path().size() + 5, app.path() + "CMAP/"), 0) << path;
    }
    EXPECT_EQ(paths.back(), app.path() + "CMAP/cmapfile");

    ExtractLanguageFiles(bare);
    EXPECT_EQ(TreeOf(app.path()), StoredNames());
}

TEST(ExtractLanguageFiles, SkipsAFileThatCannotBeWrittenAndGoesOn) {
    TempFolder app;
    // A plain file takes the folder's name, so nothing can be created below it.
    WriteFile(app.path() + "CMAP/hebrew", "a file where the folder should be");
    ExtractLanguageFiles(app.path());
    const std::set<std::string> written = TreeOf(app.path());
    // Of the 181 files the two Hebrew ones are missing, and the file in their way is counted: 181
    // - 2 + 1 = 180.
    EXPECT_EQ(written.size(), LanguageFilesCount - 2 + 1);
    EXPECT_EQ(written.count("CMAP/hebrew/ISO-8859-8.unicodeMap"), 0u);
    // The Japanese files and the configuration come after the Hebrew ones in the stored order, so
    // finding them shows that the extraction went on.
    EXPECT_EQ(written.count("CMAP/japanese/CMap/78-RKSJ-V"), 1u);
    EXPECT_EQ(written.count("CMAP/cmapfile"), 1u);
}

TEST(WriteMapFile, ReplacesAnExistingFileAndIgnoresAnUnknownId) {
    TempFolder app;
    const std::string path = app.path() + "deep/er/cmapfile";
    // Any of these bytes left behind after the new text would break the comparison.
    WriteFile(path, std::string(10000, 'x'));
    WriteMapFile(path, kLanguageConfigId);
    EXPECT_TRUE(ReadFile(path) == StoredBytes(LanguageFiles[180]));

    // An id that is not in the table must not leave even an empty file behind.
    WriteMapFile(app.path() + "none/unknown", 999);
    EXPECT_FALSE(FileExists(app.path() + "none/unknown"));
}

TEST(LanguageExtraction, TheCommandLineConverterExtractsIntoTheUsersCacheNeverBesideItself) {
    // A copy of the converter in a fresh, writable folder is its own
    // application folder; the data still goes to the user's cache folder.
    TempFolder app, cache;
    // Set in this process and inherited by the converter that std::system starts, so the real
    // user's cache is not touched.
    lexaro_test::ScopedEnv cacheHome("XDG_CACHE_HOME", cache.path().c_str());
    for (const char* file : {"lexaro-convert", "libkelpra.so"}) {
        ASSERT_TRUE(CopyFileReplacing(std::string(LEXARO_APP_DIR) + file, app.path() + file)) << file;
        // The mode is set here, so the shell can run the copy whatever mode the copying gave it.
        chmod((app.path() + file).c_str(), 0755);
    }
    // The single quotes keep the shell from splitting or expanding the paths.
    const std::string command = "'" + app.path() + "lexaro-convert' '" + app.path() + "missing.pdf' 2>/dev/null";
    EXPECT_NE(std::system(command.c_str()), 0);  // the file is missing, the data is written anyway
    EXPECT_EQ(TreeOf(app.path()), (std::set<std::string>{"lexaro-convert", "libkelpra.so"}));
    std::set<std::string> tree;
    // The cache folder may also hold entries whose names begin with poppler-data or font-answers.
    // rfind from position 0 matches only at the start of a name, so these are left out and the
    // rest must be exactly the stored set.
    for (const std::string& name : TreeOf(cache.path() + "lexaro/"))
        if (name.rfind("poppler-data", 0) != 0 && name.rfind("font-answers", 0) != 0) tree.insert(name);
    EXPECT_EQ(tree, StoredNames());
}
