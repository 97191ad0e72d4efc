#include "docx/FlowDocument.h"

#include <algorithm>
#include <cstdio>

#include "docx/Measures.h"
#include "docx/PictureRegistry.h"
#include "docx/RunningParts.h"
#include "docx/XmlWriter.h"
#include "job/Paths.h"
#include "layout/LayoutTunables.h"

namespace lexaro {

namespace {

// Heading looks kept; a document with more reuses the nearest by size.
constexpr std::size_t kMostHeadingLooks = 24;
// Lists kept apart: past this many a list continues the last of its format.
constexpr std::size_t kMostNums = 4000;
constexpr int kDeepestHeading = 6;
// Running candidates kept apart, and the largest paragraph kept as a sample.
constexpr std::size_t kMostRunningKeys = 64;
constexpr std::size_t kMostSampleBytes = 1 << 16;

const char kNumberingRelationship[] =
    "<Relationship Id=\"rIdLexaroNumbering\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering\" "
    "Target=\"numbering.xml\"/>";
const char kNumberingContentType[] =
    "<Override PartName=\"/word/numbering.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml\"/>";

const char* NumberFormat(ListKind kind) {
    switch (kind) {
    case ListKind::Bullet: return "bullet";
    case ListKind::Decimal: return "decimal";
    case ListKind::LowerLetter: return "lowerLetter";
    case ListKind::UpperLetter: return "upperLetter";
    case ListKind::LowerRoman: return "lowerRoman";
    case ListKind::UpperRoman: return "upperRoman";
    case ListKind::None: break;
    }
    return "decimal";
}

bool WriteWhole(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// Inserts text before the last occurrence of end in the file.
bool InsertBefore(const std::string& path, const std::string& end, const std::string& text) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) return false;
    const std::size_t at = bytes.rfind(end);
    if (at == std::string::npos) return false;
    bytes.insert(at, text);
    return WriteWhole(path, bytes);
}

}  // namespace

std::string FlowDocument::headingStyle(const RunStyle& look) {
    for (const HeadingLook& h : headings_)
        if (h.look.halfPoints == look.halfPoints && h.look.bold == look.bold) return h.id;
    if (headings_.size() >= kMostHeadingLooks) {
        const HeadingLook* nearest = &headings_.front();
        for (const HeadingLook& h : headings_)
            if (std::abs(h.look.halfPoints - look.halfPoints) < std::abs(nearest->look.halfPoints - look.halfPoints))
                nearest = &h;
        return nearest->id;
    }
    HeadingLook h;
    h.look = look;
    h.look.spacingTwips = 0;
    h.look.characterStyle.clear();
    h.id = "LexaroHeading" + IntegerText(static_cast<int>(headings_.size()) + 1);
    headings_.push_back(h);
    return h.id;
}

// The look's rank among the looks: larger first, bold before regular at one size.
int FlowDocument::headingLevel(const HeadingLook& look) const {
    int rank = 1;
    for (const HeadingLook& h : headings_)
        if (h.look.halfPoints > look.look.halfPoints ||
            (h.look.halfPoints == look.look.halfPoints && h.look.bold && !look.look.bold))
            ++rank;
    return rank;
}

int FlowDocument::listNumber(const ListMarker& marker, int level) {
    const ListFormat format{marker.kind, marker.bullet, marker.before, marker.after};
    auto found = abstracts_.find(format);
    if (found == abstracts_.end()) found = abstracts_.emplace(format, static_cast<int>(abstracts_.size())).first;
    const int abstractId = found->second;
    ListState& list = lists_[{abstractId, level}];
    const bool continues = list.numId != 0 && (marker.kind == ListKind::Bullet || marker.value == list.lastValue + 1);
    if (!continues && (list.numId == 0 || nums_.size() < kMostNums)) {
        nums_.push_back({abstractId, level, marker.kind == ListKind::Bullet ? 0 : std::max(marker.value, 1)});
        list.numId = static_cast<int>(nums_.size());
    }
    list.lastValue = marker.value;
    return list.numId;
}

int FlowDocument::listLevel(double markerLeft) {
    while (!listIndents_.empty() && listIndents_.back() > markerLeft + kBlockEdgeTolerance) listIndents_.pop_back();
    if (listIndents_.empty() || listIndents_.back() < markerLeft - kListNestStep) {
        if (listIndents_.size() > static_cast<std::size_t>(kListMostLevel)) return kListMostLevel;
        listIndents_.push_back(markerLeft);
    }
    return static_cast<int>(listIndents_.size()) - 1;
}

void FlowDocument::endList(double blockLeft) {
    if (!listIndents_.empty() && blockLeft <= listIndents_.front() + kBlockEdgeTolerance) listIndents_.clear();
}

int FlowDocument::runningCandidate(Zone zone, const std::string& key, int page, int number) {
    std::size_t id = 0;
    while (id < running_.size() && !(running_[id].zone == zone && running_[id].key == key)) ++id;
    if (id == running_.size()) {
        if (running_.size() >= kMostRunningKeys) return -1;
        Running r;
        r.zone = zone;
        r.key = key;
        r.firstPage = page;
        r.firstNumber = number;
        running_.push_back(r);
    }
    Running& r = running_[id];
    if (r.lastPage != page) {
        ++r.pages;
        ++r.pagesByParity[page % 2];
    }
    r.lastPage = page;
    if (number != r.firstNumber) r.numberVaries = true;
    return static_cast<int>(id);
}

void FlowDocument::keepRunningSample(int id, const std::string& paragraphXml, const std::string& numberText) {
    Running& r = running_[static_cast<std::size_t>(id)];
    if (!r.sample.empty() || paragraphXml.size() > kMostSampleBytes) return;
    r.sample = paragraphXml;
    r.sampleNumber = numberText;
}

int FlowDocument::mostCommon(Zone zone, int parity) const {
    // Pages of that parity: page indexes 0, 2, 4... or 1, 3, 5...
    const int pages = parity < 0 ? pages_ : parity == 0 ? (pages_ + 1) / 2 : pages_ / 2;
    int best = -1, bestPages = 0;
    for (std::size_t id = 0; id < running_.size(); ++id) {
        const Running& r = running_[id];
        if (r.zone != zone || r.sample.empty()) continue;
        if (parity >= 0 && r.pagesByParity[1 - parity] > 0) continue;  // on pages of both kinds
        const int on = parity < 0 ? r.pages : r.pagesByParity[parity];
        // On most pages, and on two at least.
        if (on < 2 || on * 2 <= pages) continue;
        if (best < 0 || on > bestPages) {
            best = static_cast<int>(id);
            bestPages = on;
        }
    }
    return best;
}

RunningChoice FlowDocument::runningChoice() const {
    RunningChoice choice;
    // Word's odd pages are the even page indexes (the first page is page 1).
    const int head = mostCommon(Zone::Head, -1), foot = mostCommon(Zone::Foot, -1);
    const int oddHead = mostCommon(Zone::Head, 0), evenHead = mostCommon(Zone::Head, 1);
    const int oddFoot = mostCommon(Zone::Foot, 0), evenFoot = mostCommon(Zone::Foot, 1);
    const bool headsAlternate = oddHead >= 0 && evenHead >= 0;
    const bool footsAlternate = oddFoot >= 0 && evenFoot >= 0;
    choice.head = headsAlternate ? oddHead : head;
    choice.foot = footsAlternate ? oddFoot : foot;
    if (headsAlternate || footsAlternate) {
        // Even pages show the even part of both zones once they differ in one.
        choice.evenHead = headsAlternate ? evenHead : head;
        choice.evenFoot = footsAlternate ? evenFoot : foot;
    }
    auto numbered = [&](int id) { return id >= 0 && running_[static_cast<std::size_t>(id)].numberVaries; };
    choice.headNumbered = numbered(choice.head) || numbered(choice.evenHead);
    choice.footNumbered = numbered(choice.foot) || numbered(choice.evenFoot);
    // A title page without the running head or footer the others have.
    auto missesFirst = [&](int id) {
        return id >= 0 && running_[static_cast<std::size_t>(id)].firstPage != referencesPage_;
    };
    choice.firstPageBare = missesFirst(choice.head) || missesFirst(choice.foot);
    return choice;
}

std::string FlowDocument::RunningPartXml(bool head, const std::string& paragraphXml) {
    const char* root = head ? "w:hdr" : "w:ftr";
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<") + root +
           " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" +
           paragraphXml + "</" + root + ">";
}

bool FlowDocument::writeRunningParts(const std::string& packageFolder, const RunningChoice& choice) const {
    const std::string word = WithSlash(packageFolder) + "word/";
    if (!ApplyRunningParts(word + "document.xml", choice)) return false;
    if (!choice.any()) return true;
    struct Part {
        const char* name;
        const char* relationshipId;
        bool head;
        int id;       // the candidate shown, -1 for an empty part
        bool wanted;  // written at all
    };
    auto onFirst = [&](int id) {
        return id >= 0 && running_[static_cast<std::size_t>(id)].firstPage == referencesPage_ ? id : -1;
    };
    const Part parts[] = {
        {"header1.xml", kHeaderRelationshipId, true, choice.head, choice.head >= 0},
        {"footer1.xml", kFooterRelationshipId, false, choice.foot, choice.foot >= 0},
        {"header2.xml", kEvenHeaderRelationshipId, true, choice.evenHead, choice.evenHead >= 0},
        {"footer2.xml", kEvenFooterRelationshipId, false, choice.evenFoot, choice.evenFoot >= 0},
        {"header3.xml", kFirstHeaderRelationshipId, true, onFirst(choice.head),
         choice.firstPageBare && (choice.head >= 0 || choice.evenHead >= 0)},
        {"footer3.xml", kFirstFooterRelationshipId, false, onFirst(choice.foot),
         choice.firstPageBare && (choice.foot >= 0 || choice.evenFoot >= 0)},
    };
    std::string relationships, types;
    for (const Part& part : parts) {
        if (!part.wanted) continue;
        const std::string kind = part.head ? "header" : "footer";
        std::string paragraph = "<w:p/>";
        if (part.id >= 0) {
            const Running& r = running_[static_cast<std::size_t>(part.id)];
            const bool numbered = part.head ? choice.headNumbered : choice.footNumbered;
            paragraph = numbered && r.numberVaries ? WithPageField(r.sample, r.sampleNumber) : r.sample;
        }
        if (!WriteWhole(word + part.name, RunningPartXml(part.head, paragraph))) return false;
        relationships += std::string("<Relationship Id=\"") + part.relationshipId +
                         "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/" + kind +
                         "\" Target=\"" + part.name + "\"/>";
        types += std::string("<Override PartName=\"/word/") + part.name +
                 "\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml." + kind +
                 "+xml\"/>";
    }
    if (choice.evenHead >= 0 || choice.evenFoot >= 0) {
        // Its place in the settings' order: before the drawing grid's.
        if (!InsertBefore(word + "settings.xml", "<w:drawingGridHorizontalSpacing", "<w:evenAndOddHeaders/>"))
            return false;
    }
    return AppendRelationships(word + "_rels/document.xml.rels", relationships) &&
           InsertBefore(WithSlash(packageFolder) + "[Content_Types].xml", "</Types>", types);
}

std::string FlowDocument::headingStylesXml() const {
    XmlWriter xml;
    // A level's name belongs to one style: the first look of each level
    // takes it, further looks of that level are named after it.
    std::vector<int> named(kDeepestHeading + 1, 0);
    for (const HeadingLook& h : headings_) {
        const int level = std::min(headingLevel(h), kDeepestHeading);
        const std::string name =
            "heading " + IntegerText(level) + (named[level]++ ? " (" + IntegerText(named[level]) + ")" : "");
        xml.start("w:style");
        xml.attr("w:type", "paragraph");
        xml.attr("w:styleId", h.id);
        xml.empty("w:name", {{"w:val", name}});
        xml.empty("w:basedOn", {{"w:val", "Normal"}});
        xml.empty("w:next", {{"w:val", "Normal"}});
        xml.empty("w:uiPriority", {{"w:val", "9"}});
        xml.empty("w:qFormat");
        xml.start("w:pPr");
        xml.empty("w:keepNext");
        xml.empty("w:outlineLvl", {{"w:val", IntegerText(level - 1)}});
        xml.end();
        xml.raw(RunPropertiesXml(h.look));
        xml.end();
    }
    return xml.take();
}

std::string FlowDocument::numberingXml() const {
    XmlWriter xml;
    xml.raw("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n");
    xml.start("w:numbering");
    xml.attr("xmlns:w", "http://schemas.openxmlformats.org/wordprocessingml/2006/main");
    std::vector<const ListFormat*> byId(abstracts_.size());
    for (const auto& [format, id] : abstracts_) byId[static_cast<std::size_t>(id)] = &format;
    for (std::size_t id = 0; id < byId.size(); ++id) {
        const ListFormat& f = *byId[id];
        xml.start("w:abstractNum");
        xml.attr("w:abstractNumId", IntegerText(static_cast<int>(id)));
        xml.empty("w:multiLevelType", {{"w:val", "multilevel"}});
        for (int level = 0; level <= kListMostLevel; ++level) {
            xml.start("w:lvl");
            xml.attr("w:ilvl", IntegerText(level));
            xml.empty("w:start", {{"w:val", "1"}});
            xml.empty("w:numFmt", {{"w:val", NumberFormat(f.kind)}});
            const std::string text =
                f.kind == ListKind::Bullet ? f.bullet : f.before + "%" + IntegerText(level + 1) + f.after;
            xml.empty("w:lvlText", {{"w:val", text}});
            xml.empty("w:lvlJc", {{"w:val", "left"}});
            xml.start("w:pPr");
            xml.empty("w:ind", {{"w:left", IntegerText(360 * (level + 1))}, {"w:hanging", "360"}});
            xml.end();
            xml.end();
        }
        xml.end();
    }
    for (std::size_t n = 0; n < nums_.size(); ++n) {
        const Num& num = nums_[n];
        xml.start("w:num");
        xml.attr("w:numId", IntegerText(static_cast<int>(n) + 1));
        xml.empty("w:abstractNumId", {{"w:val", IntegerText(num.abstractId)}});
        if (num.start > 0) {
            xml.start("w:lvlOverride");
            xml.attr("w:ilvl", IntegerText(num.level));
            xml.empty("w:startOverride", {{"w:val", IntegerText(num.start)}});
            xml.end();
        }
        xml.end();
    }
    xml.end();
    return xml.take();
}

bool FlowDocument::writeParts(const std::string& packageFolder) const {
    const std::string word = WithSlash(packageFolder) + "word/";
    // Every document the layout wrote holds markers to resolve.
    if (pages_ > 0 && !writeRunningParts(packageFolder, runningChoice())) return false;
    if (!headings_.empty() && !InsertBefore(word + "styles.xml", "</w:styles>", headingStylesXml())) return false;
    if (nums_.empty()) return true;
    return WriteWhole(word + "numbering.xml", numberingXml()) &&
           AppendRelationships(word + "_rels/document.xml.rels", kNumberingRelationship) &&
           InsertBefore(WithSlash(packageFolder) + "[Content_Types].xml", "</Types>", kNumberingContentType);
}

}  // namespace lexaro
