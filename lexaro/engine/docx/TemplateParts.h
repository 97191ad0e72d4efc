#pragma once

#include <string>

namespace lexaro {

// Ids of the stored template parts.
enum TemplatePartId : int {
    kPartContentTypes = 152,
    kPartApp = 140,
    kPartCore = 141,
    kPartDocumentRels = 142,
    kPartTheme = 143,
    kPartDocument = 144,
    kPartEndnotes = 145,
    kPartFootnotes = 147,
    kPartSettings = 148,
    // The parts the document relationships name; without them readers
    // reject the package.
    kPartStyles = 149,
    kPartFontTable = 150,
    kPartWebSettings = 151,
};

// The package relationships, _rels/.rels: fixed text of 588 bytes.
extern const char kPackageRelationships[];

// The namespace declarations of the document part's root, in order.
extern const char* const kDocumentNamespaces[9][2];

// Writes the stored parts and the package relationships into packageFolder;
// with pictureTypes, [Content_Types].xml as ExtendContentTypes leaves it.
// 0 when every part and the package relationships were written, else -1.
int WriteTemplateParts(const std::string& packageFolder, bool pictureTypes = false);
// Writes one stored part; false when the part is not stored.
bool WriteStoredPart(const std::string& path, int partId);
// Appends the custom-XML, jpg and png entries to [Content_Types].xml.
void ExtendContentTypes(const std::string& packageFolder);

}  // namespace lexaro
