#pragma once

#include <cstddef>
#include <string>

namespace lexaro {

// The editable layout decides which running head and footer to keep only
// when the document ends: until then their paragraphs stand in the body
// between markers (XML comments), and each page's section properties carry
// a marker with the page's candidates and their places.

// How a page number is written: 1, 2, 3 or i, ii, iii or I, II, III.
enum class PageNumberFormat { Decimal = 0, LowerRoman = 1, UpperRoman = 2 };

// The number a running head or footer shows, where it has one: its last
// word when that is a number (digits or roman numerals), else its first
// word when that is one, else its last run of digits. value -1 for none;
// at and size locate the number's text.
struct RunningNumber {
    int value = -1;
    PageNumberFormat format = PageNumberFormat::Decimal;
    std::size_t at = 0, size = 0;
};
RunningNumber FindRunningNumber(const std::string& text);
// The text with its digit runs and its number each folded to "#": the same
// head or footer on every page, whatever the page's number.
std::string FoldRunningText(const std::string& text);

// The place of a page's running candidates, twips from the page's top; -1
// ids for none; the candidates' numbers (-1 for none) and the page's index.
// starts: the section holding these properties is the first of its page.
struct PageRunning {
    int head = -1, headTop = 0, headBottom = 0;
    int foot = -1, footTop = 0, footBottom = 0;
    int pageHeight = 0;
    int page = 0, starts = 0;
    int headNumber = -1, headFormat = 0;
    int footNumber = -1, footFormat = 0;
};

// What the document keeps as header and footer: candidate ids (-1 for
// none) for the odd pages (every page unless the even ones differ) and the
// even pages; whether the first page shows none of them; whether the kept
// candidates' numbers are page numbers.
struct RunningChoice {
    int head = -1, foot = -1;
    int evenHead = -1, evenFoot = -1;
    bool firstPageBare = false;
    bool headNumbered = false, footNumbered = false;
    bool any() const { return head >= 0 || foot >= 0 || evenHead >= 0 || evenFoot >= 0; }
};

std::string RunningStartMarker(int id);
extern const char kRunningEndMarker[];
// Stands first in every w:sectPr: the first one of the document takes the references.
extern const char kReferencesMarker[];
// Stands in the document's first w:sectPr after its w:cols: where w:titlePg goes.
extern const char kTitlePageMarker[];
// Stands in a w:sectPr before its w:pgSz and w:pgMar.
std::string PageRunningMarker(const PageRunning& page);

// Rewrites word/document.xml in one pass: the candidates head and foot
// (ids, -1 for none) leave the body, the pages that hold them get margins
// that make room for the header and footer exactly where the candidates
// stood, the first section references the header and footer parts
// (relationships kHeaderRelationshipId and kFooterRelationshipId), and every
// marker goes. False when the file cannot be read or written; it is then left as it was.
// Where the kept number is a page number, a page whose number does not
// follow from the page before gets w:pgNumType with its start, and pages
// numbered in roman numerals get that format.
bool ApplyRunningParts(const std::string& documentPath, const RunningChoice& choice);
bool ApplyRunningParts(const std::string& documentPath, int head, int foot);

extern const char kHeaderRelationshipId[];
extern const char kFooterRelationshipId[];
extern const char kEvenHeaderRelationshipId[];
extern const char kEvenFooterRelationshipId[];
extern const char kFirstHeaderRelationshipId[];
extern const char kFirstFooterRelationshipId[];

// The paragraph with its last number (a page number) as a PAGE field.
std::string WithPageField(const std::string& paragraphXml);
// The paragraph with the last whole-word occurrence of number as a PAGE field.
std::string WithPageField(const std::string& paragraphXml, const std::string& number);

}  // namespace lexaro
