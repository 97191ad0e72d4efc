#pragma once

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "docx/RunStyle.h"
#include "docx/RunningParts.h"
#include "layout/BlockDetection.h"

namespace lexaro {

// What the editable layout carries from page to page: the looks of the
// headings (their levels follow from the sizes of the whole document, so
// their styles are written when the document ends) and the lists (numbering
// continues across pages). It holds a few entries per look and list format,
// never anything per page.
class FlowDocument {
public:
    // The style id of a heading with this look; the style's level is the
    // look's size rank among the document's headings (1 the largest, 6 at most).
    std::string headingStyle(const RunStyle& look);

    // The w:numId of a list item with this marker at this level (0-based):
    // the list of its format goes on when the marker follows the previous
    // item of that format and level; otherwise a new one starts at the marker's value.
    int listNumber(const ListMarker& marker, int level);

    // The nesting level (0-based) of a list item whose marker starts at
    // markerLeft (points): one deeper for each marker further right in the
    // list so far. endList when a block outside the list follows.
    int listLevel(double markerLeft);
    void endList(double blockLeft);

    // Running heads and footers: a one-line block at a page's top or foot is
    // a candidate under a key made of its zone, place and text (digits
    // aside). Its paragraph is written into the body between markers, and
    // the page's section properties carry its place; when the document ends,
    // the key found on most pages moves into the header or footer and out of
    // the body (writeParts). The id of the key, -1 when no more are kept.
    // number: the page's printed number in the candidate, -1 for none.
    enum class Zone { Head, Foot };
    int runningCandidate(Zone zone, const std::string& key, int page, int number);
    // The candidate's paragraph as its header or footer shows it, kept once,
    // with the text of its number (empty for none).
    bool wantsRunningSample(int id) const { return running_[static_cast<std::size_t>(id)].sample.empty(); }
    void keepRunningSample(int id, const std::string& paragraphXml, const std::string& numberText);
    // Every page of the document, blank ones too, in order.
    void countPage() { ++pages_; }
    int pageCount() const { return pages_; }
    // True once, on the page whose first section takes the references' marker
    // (the first page of the document written by this layout).
    bool placeReferences(int page) {
        const bool first = !referencesPlaced_;
        if (first) referencesPage_ = page;
        referencesPlaced_ = true;
        return first;
    }
    // Which candidates become the header and footer, for odd and even pages
    // and whether the first page differs.
    RunningChoice runningChoice() const;

    // Adds the heading styles to word/styles.xml and writes word/numbering.xml
    // with its relationship and content type, when the document uses them.
    bool writeParts(const std::string& packageFolder) const;

    // The parts' contents, for writeParts and the tests.
    std::string headingStylesXml() const;
    // The header or footer part around a paragraph.
    static std::string RunningPartXml(bool head, const std::string& paragraphXml);
    std::string numberingXml() const;
    bool hasLists() const { return !nums_.empty(); }

private:
    struct HeadingLook {
        RunStyle look;
        std::string id;
    };
    struct ListFormat {
        ListKind kind;
        std::string bullet, before, after;
        bool operator<(const ListFormat& o) const {
            return std::tie(kind, bullet, before, after) < std::tie(o.kind, o.bullet, o.before, o.after);
        }
    };
    struct Num {
        int abstractId;
        int level;
        int start;  // 0: continues the abstract's count
    };
    struct ListState {
        int numId = 0;
        int lastValue = 0;
    };

    int headingLevel(const HeadingLook& look) const;
    // The kept key of a zone on pages of one parity (0 even indexes, 1 odd,
    // -1 any): on most of them, -1 when none is.
    int mostCommon(Zone zone, int parity) const;
    bool writeRunningParts(const std::string& packageFolder, const RunningChoice& choice) const;

    struct Running {
        Zone zone;
        std::string key;
        int pages = 0;
        int lastPage = -1, firstPage = -1;
        int pagesByParity[2] = {0, 0};  // on pages of even and of odd index
        int firstNumber = -1;
        bool numberVaries = false;  // a page number, not a year or a chapter's
        std::string sample, sampleNumber;
    };
    std::vector<Running> running_;
    int pages_ = 0;
    bool referencesPlaced_ = false;
    int referencesPage_ = 0;

    std::vector<HeadingLook> headings_;
    std::map<ListFormat, int> abstracts_;  // format -> abstract id
    std::vector<Num> nums_;                 // numId - 1 -> num
    std::map<std::pair<int, int>, ListState> lists_;  // (abstract id, level) -> its current list
    std::vector<double> listIndents_;  // marker left edges of the open list, one per level
};

}  // namespace lexaro
