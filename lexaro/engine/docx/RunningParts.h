#pragma once

#include <string>

namespace lexaro {

// The editable layout decides which running head and footer to keep only
// when the document ends: until then their paragraphs stand in the body
// between markers (XML comments), and each page's section properties carry
// a marker with the page's candidates and their places.

// The place of a page's running candidates, twips from the page's top; -1 ids for none.
struct PageRunning {
    int head = -1, headTop = 0, headBottom = 0;
    int foot = -1, footTop = 0, footBottom = 0;
    int pageHeight = 0;
};

std::string RunningStartMarker(int id);
extern const char kRunningEndMarker[];
// Stands first in every w:sectPr: the first one of the document takes the references.
extern const char kReferencesMarker[];
// Stands in a w:sectPr before its w:pgSz and w:pgMar.
std::string PageRunningMarker(const PageRunning& page);

// Rewrites word/document.xml in one pass: the candidates head and foot
// (ids, -1 for none) leave the body, the pages that hold them get margins
// that make room for the header and footer exactly where the candidates
// stood, the first section references the header and footer parts
// (relationships kHeaderRelationshipId and kFooterRelationshipId), and every
// marker goes. False when the file cannot be read or written; it is then left as it was.
bool ApplyRunningParts(const std::string& documentPath, int head, int foot);

extern const char kHeaderRelationshipId[];
extern const char kFooterRelationshipId[];

// The paragraph with its last number (a page number) as a PAGE field.
std::string WithPageField(const std::string& paragraphXml);

}  // namespace lexaro
