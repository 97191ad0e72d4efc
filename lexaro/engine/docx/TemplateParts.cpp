/*
 * Lays out the fixed parts of a .docx package on disk from bytes embedded in the program.
 * WriteTemplateParts opens the package folder, makes its subfolders, then walks a table that maps
 * part ids to file names and writes each stored part relative to the open folder, with the package
 * relationships last. Picture content types can be spliced in during that pass or later by
 * ExtendContentTypes, which rewrites the file on disk; both use AddPictureTypes.
 */
#include "docx/TemplateParts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "job/EmbeddedData.h"
#include "job/Paths.h"

namespace lexaro {

extern const EmbeddedFile TemplatePartFiles[];
extern const std::size_t TemplatePartFilesCount;

const char kPackageRelationships[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId3\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/extended-properties\" Target=\"docProps/app.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/2006/"
    "relationships/metadata/core-properties\" Target=\"docProps/core.xml\"/>"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/officeDocument\" Target=\"word/document.xml\"/>"
    "</Relationships>";
// sizeof counts the terminating null, so one is taken off here and again where the text is
// written; an edit to the text must change this number too.
static_assert(sizeof kPackageRelationships - 1 == 588, "package relationships are 588 bytes");

const char* const kDocumentNamespaces[9][2] = {
    {"xmlns:ve", "http://schemas.openxmlformats.org/markup-compatibility/2006"},
    {"xmlns:o", "urn:schemas-microsoft-com:office:office"},
    {"xmlns:r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships"},
    {"xmlns:m", "http://schemas.openxmlformats.org/officeDocument/2006/math"},
    {"xmlns:v", "urn:schemas-microsoft-com:vml"},
    {"xmlns:wp", "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"},
    {"xmlns:w10", "urn:schemas-microsoft-com:office:word"},
    {"xmlns:w", "http://schemas.openxmlformats.org/wordprocessingml/2006/main"},
    {"xmlns:wne", "http://schemas.microsoft.com/office/word/2006/wordml"},
};

namespace {

struct PartPlace {
    int id;
    // Relative, with no leading slash: openat ignores the folder descriptor for an absolute path.
    const char* path;
};

// A part in a new folder needs that folder in kPartFolders as well, or its open fails and
// WriteTemplateParts returns -1.
const PartPlace kPartPlaces[] = {
    {kPartContentTypes, "[Content_Types].xml"},
    {kPartApp, "docProps/app.xml"},
    {kPartCore, "docProps/core.xml"},
    {kPartDocumentRels, "word/_rels/document.xml.rels"},
    {kPartTheme, "word/theme/theme1.xml"},
    {kPartDocument, "word/document.xml"},
    {kPartEndnotes, "word/endnotes.xml"},
    {kPartFootnotes, "word/footnotes.xml"},
    {kPartSettings, "word/settings.xml"},
    {kPartStyles, "word/styles.xml"},
    {kPartFontTable, "word/fontTable.xml"},
    {kPartWebSettings, "word/webSettings.xml"},
};

// The folders the parts go in, each after its parent.
const char* const kPartFolders[] = {"docProps", "word", "word/_rels", "word/theme", "_rels"};

const char kPictureTypes[] =
    "<Default Extension=\"jpg\" ContentType=\"image/jpeg\"/>"
    "<Default Extension=\"png\" ContentType=\"image/png\"/>";

bool WriteBytes(const std::string& path, const void* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    // fclose flushes the buffer, so a full disk may show up only there; it comes first in the test
    // so that the file is closed even after a short write.
    return (std::fclose(f) == 0) && ok;
}

// Writes a file at path inside the open folder dirFd.
bool WriteBytesAt(int dirFd, const char* path, const void* data, size_t size) {
    const int fd = openat(dirFd, path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    const bool written = WriteAll(fd, data, size);
    return close(fd) == 0 && written;
}

// The content types with the picture entries before the closing tag; false
// when there is no closing tag.
bool AddPictureTypes(std::string& text) {
    const auto close = text.rfind("</Types>");
    if (close == std::string::npos) return false;
    text.insert(close, kPictureTypes);
    return true;
}

}  // namespace

bool WriteStoredPart(const std::string& path, int partId) {
    MakeDirs(FolderOf(path));
    const EmbeddedFile* part = FindEmbedded(TemplatePartFiles, TemplatePartFilesCount, partId);
    if (!part) return false;
    WriteBytes(path, part->begin, part->size());
    return true;
}

int WriteTemplateParts(const std::string& packageFolder, bool pictureTypes) {
    const std::string folder = WithSlash(packageFolder);
    MakeDirs(folder);
    // Names relative to the package folder: no path is walked from the top
    // for every part.
    const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return -1;
    // Results are not checked: a folder that already exists is fine, and one that could not be
    // made shows when a part inside it fails to open.
    for (const char* sub : kPartFolders) mkdirat(dirFd, sub, 0777);
    // A package short of a part its content types name is a damaged .docx.
    bool written = true;
    for (const PartPlace& place : kPartPlaces) {
        const EmbeddedFile* part = FindEmbedded(TemplatePartFiles, TemplatePartFilesCount, place.id);
        if (!part) continue;
        if (pictureTypes && place.id == kPartContentTypes) {
            // The stored bytes are constant, so the entries go into a copy.
            std::string text(reinterpret_cast<const char*>(part->begin), part->size());
            AddPictureTypes(text);
            // The call stands before written, so a failed part does not stop the others from being
            // attempted, yet the failure is kept.
            written = WriteBytesAt(dirFd, place.path, text.data(), text.size()) && written;
        } else {
            written = WriteBytesAt(dirFd, place.path, part->begin, part->size()) && written;
        }
    }
    written = WriteBytesAt(dirFd, "_rels/.rels", kPackageRelationships, sizeof kPackageRelationships - 1) && written;
    close(dirFd);
    return written ? 0 : -1;
}

// Reads the whole file, closes it and writes it back under the same name; a file that is absent or
// has no closing tag is left alone. Each call inserts the entries again, so it should run once per
// package and not after WriteTemplateParts with pictureTypes set.
void ExtendContentTypes(const std::string& packageFolder) {
    const std::string path = WithSlash(packageFolder) + "[Content_Types].xml";
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return;
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    if (AddPictureTypes(text)) WriteBytes(path, text.data(), text.size());
}

}  // namespace lexaro
