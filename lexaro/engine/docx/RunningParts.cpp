#include "docx/RunningParts.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "docx/Measures.h"

namespace lexaro {

namespace {

const char kMarkerStart[] = "<!--";
const char kRunPrefix[] = "<!--lexaro-run:";
const char kPagePrefix[] = "<!--lexaro-page:";
const char kCommentEnd[] = "-->";
// The largest roman numeral read as a page number (past it, words like "mix").
constexpr int kMostRomanPage = 1000;
// bytes read at a time; a marker and the section properties after it are far shorter.
constexpr std::size_t kChunk = 1 << 20;
constexpr std::size_t kMarkerRoom = 4096;

bool StartsWith(const std::string& text, std::size_t at, const char* prefix) {
    return text.compare(at, std::char_traits<char>::length(prefix), prefix) == 0;
}

bool IsWordByte(unsigned char c) {
    const unsigned char lower = static_cast<unsigned char>(c | 0x20);
    return (c >= '0' && c <= '9') || (lower >= 'a' && lower <= 'z') || c >= 0x80;
}

// The value of a roman numeral written the usual way (iv, not iiii), all
// in one case; -1 for anything else.
int RomanValue(const std::string& word, bool& upper) {
    static const char* const kOnes[] = {"", "i", "ii", "iii", "iv", "v", "vi", "vii", "viii", "ix"};
    static const char* const kTens[] = {"", "x", "xx", "xxx", "xl", "l", "lx", "lxx", "lxxx", "xc"};
    static const char* const kHundreds[] = {"", "c", "cc", "ccc", "cd", "d", "dc", "dcc", "dccc", "cm"};
    if (word.empty() || word.size() > 12) return -1;
    upper = word[0] >= 'A' && word[0] <= 'Z';
    std::string lower;
    for (char ch : word) {
        if (upper != (ch >= 'A' && ch <= 'Z')) return -1;
        lower += static_cast<char>(ch | 0x20);
    }
    for (int value = 1; value < kMostRomanPage; ++value) {
        const std::string text = std::string(value >= 1000 ? "m" : "") + kHundreds[value / 100 % 10] +
                                 kTens[value / 10 % 10] + kOnes[value % 10];
        if (text == lower) return value;
    }
    return -1;
}

RunningNumber NumberWord(const std::string& text, std::size_t at, std::size_t size) {
    RunningNumber n;
    const std::string word = text.substr(at, size);
    if (word.find_first_not_of("0123456789") == std::string::npos) {
        if (size > 6) return n;
        n.value = std::atoi(word.c_str());
    } else {
        bool upper = false;
        n.value = RomanValue(word, upper);
        n.format = upper ? PageNumberFormat::UpperRoman : PageNumberFormat::LowerRoman;
    }
    n.at = at;
    n.size = size;
    return n;
}

const char* FormatName(int format) {
    switch (static_cast<PageNumberFormat>(format)) {
    case PageNumberFormat::LowerRoman: return "lowerRoman";
    case PageNumberFormat::UpperRoman: return "upperRoman";
    case PageNumberFormat::Decimal: break;
    }
    return "decimal";
}

std::string PageMargins(const PageRunning& page, const RunningChoice& choice) {
    auto kept = [](int id, int a, int b) { return id >= 0 && (id == a || id == b); };
    const bool hasHead = kept(page.head, choice.head, choice.evenHead);
    const bool hasFoot = kept(page.foot, choice.foot, choice.evenFoot);
    const int top = hasHead ? page.headBottom : 0;
    const int header = hasHead ? page.headTop : 0;
    const int bottom = hasFoot ? page.pageHeight - page.footTop : 0;
    const int footer = hasFoot ? page.pageHeight - page.footBottom : 0;
    return "<w:pgMar w:top=\"" + IntegerText(top) + "\" w:right=\"0\" w:bottom=\"" + IntegerText(bottom) +
           "\" w:left=\"0\" w:header=\"" + IntegerText(header) + "\" w:footer=\"" + IntegerText(footer) +
           "\" w:gutter=\"0\"/>";
}

PageRunning ParsePage(const std::string& fields) {
    PageRunning p;
    int* const slots[] = {&p.head,       &p.headTop,    &p.headBottom, &p.foot,      &p.footTop,
                          &p.footBottom, &p.pageHeight, &p.page,       &p.starts,    &p.headNumber,
                          &p.headFormat, &p.footNumber, &p.footFormat};
    const char* at = fields.c_str();
    for (int* slot : slots) {
        char* end = nullptr;
        *slot = static_cast<int>(std::strtol(at, &end, 10));
        if (end == at) break;
        at = *end == ',' ? end + 1 : end;
    }
    return p;
}

// Streams the document through, marker by marker.
class RunningFilter {
public:
    explicit RunningFilter(const RunningChoice& choice) : choice_(choice) {}

    // Handles what buffer holds; keeps in it what needs more bytes (unless at the end).
    void process(std::string& buffer, bool atEnd, std::string& out) {
        std::size_t at = 0;
        while (true) {
            if (dropping_) {
                const std::size_t end = buffer.find(kRunningEndMarker, at);
                if (end == std::string::npos) {
                    at = atEnd ? buffer.size() : std::max(at, buffer.size() - std::min(buffer.size(), kMarkerRoom));
                    break;
                }
                at = end + std::char_traits<char>::length(kRunningEndMarker);
                dropping_ = false;
                continue;
            }
            const std::size_t marker = buffer.find(kMarkerStart, at);
            if (marker == std::string::npos) {
                const std::size_t keep = atEnd ? 0 : std::min(buffer.size() - at, kMarkerRoom);
                out.append(buffer, at, buffer.size() - at - keep);
                at = buffer.size() - keep;
                break;
            }
            out.append(buffer, at, marker - at);
            at = marker;
            const std::size_t close = buffer.find(kCommentEnd, marker);
            // A page marker is followed by the page's w:pgSz and w:pgMar.
            const std::size_t margins = close == std::string::npos ? close : buffer.find("<w:pgMar", close);
            const std::size_t marginsEnd = margins == std::string::npos ? margins : buffer.find("/>", margins);
            const bool pageMarker = StartsWith(buffer, marker, kPagePrefix);
            if (close == std::string::npos || (pageMarker && marginsEnd == std::string::npos)) {
                if (atEnd) {  // a cut marker: keep the bytes as they are
                    out.append(buffer, at, std::string::npos);
                    at = buffer.size();
                }
                break;
            }
            const std::size_t after = close + std::char_traits<char>::length(kCommentEnd);
            if (StartsWith(buffer, marker, kRunPrefix)) {
                const int id = std::atoi(buffer.c_str() + marker + std::char_traits<char>::length(kRunPrefix));
                dropping_ = id >= 0 && (id == choice_.head || id == choice_.foot || id == choice_.evenHead ||
                                        id == choice_.evenFoot);
                at = after;
            } else if (pageMarker) {
                const std::size_t fields = marker + std::char_traits<char>::length(kPagePrefix);
                const PageRunning page = ParsePage(buffer.substr(fields, close - fields));
                out.append(buffer, after, margins - after);
                out += PageMargins(page, choice_);
                out += pageNumbering(page);
                at = marginsEnd + 2;
            } else if (StartsWith(buffer, marker, kReferencesMarker)) {
                if (!referenced_) out += references();
                referenced_ = true;
                at = after;
            } else if (StartsWith(buffer, marker, kTitlePageMarker)) {
                if (choice_.firstPageBare) out += "<w:titlePg/>";
                at = after;
            } else if (StartsWith(buffer, marker, kRunningEndMarker)) {
                at = after;  // the end of a candidate kept in the body
            } else {
                out.append(buffer, marker, after - marker);  // not ours
                at = after;
            }
        }
        buffer.erase(0, at);
    }

private:
    std::string references() const {
        std::string text;
        auto add = [&](const char* element, const char* type, const char* id) {
            text += std::string("<") + element + " w:type=\"" + type + "\" r:id=\"" + id + "\"/>";
        };
        // Headers before footers, as readers expect them.
        if (choice_.head >= 0) add("w:headerReference", "default", kHeaderRelationshipId);
        if (choice_.evenHead >= 0) add("w:headerReference", "even", kEvenHeaderRelationshipId);
        if (choice_.firstPageBare && (choice_.head >= 0 || choice_.evenHead >= 0))
            add("w:headerReference", "first", kFirstHeaderRelationshipId);
        if (choice_.foot >= 0) add("w:footerReference", "default", kFooterRelationshipId);
        if (choice_.evenFoot >= 0) add("w:footerReference", "even", kEvenFooterRelationshipId);
        if (choice_.firstPageBare && (choice_.foot >= 0 || choice_.evenFoot >= 0))
            add("w:footerReference", "first", kFirstFooterRelationshipId);
        return text;
    }

    // w:pgNumType where the page's printed number is not the one Word would
    // count on to, or is not written in digits; nothing otherwise.
    std::string pageNumbering(const PageRunning& page) {
        int value = -1, format = 0;
        auto kept = [](int id, int a, int b) { return id >= 0 && (id == a || id == b); };
        if (choice_.footNumbered && kept(page.foot, choice_.foot, choice_.evenFoot) && page.footNumber >= 0) {
            value = page.footNumber;
            format = page.footFormat;
        } else if (choice_.headNumbered && kept(page.head, choice_.head, choice_.evenHead) && page.headNumber >= 0) {
            value = page.headNumber;
            format = page.headFormat;
        }
        if (value < 0) return std::string();
        bool restart = false;
        if (page.starts) {
            restart = value != base_ + (page.page - basePage_) || format != baseFormat_;
            if (restart) {
                base_ = value;
                basePage_ = page.page;
                baseFormat_ = format;
            }
        }
        if (!restart && format == 0) return std::string();
        std::string text = "<w:pgNumType";
        if (format != 0) text += std::string(" w:fmt=\"") + FormatName(format) + "\"";
        if (restart) text += " w:start=\"" + IntegerText(value) + "\"";
        return text + "/>";
    }

    RunningChoice choice_;
    bool dropping_ = false;
    bool referenced_ = false;
    // Word numbers the first page 1 and counts on from the last restart.
    int base_ = 1, basePage_ = 0, baseFormat_ = 0;
};

}  // namespace

const char kRunningEndMarker[] = "<!--/lexaro-run-->";
const char kReferencesMarker[] = "<!--lexaro-refs-->";
const char kTitlePageMarker[] = "<!--lexaro-title-->";
const char kHeaderRelationshipId[] = "rIdLexaroHeader";
const char kFooterRelationshipId[] = "rIdLexaroFooter";
const char kEvenHeaderRelationshipId[] = "rIdLexaroHeaderEven";
const char kEvenFooterRelationshipId[] = "rIdLexaroFooterEven";
const char kFirstHeaderRelationshipId[] = "rIdLexaroHeaderFirst";
const char kFirstFooterRelationshipId[] = "rIdLexaroFooterFirst";

RunningNumber FindRunningNumber(const std::string& text) {
    std::vector<std::pair<std::size_t, std::size_t>> words;
    for (std::size_t at = 0; at < text.size();) {
        if (!IsWordByte(static_cast<unsigned char>(text[at]))) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && IsWordByte(static_cast<unsigned char>(text[end]))) ++end;
        words.emplace_back(at, end - at);
        at = end;
    }
    if (!words.empty()) {
        RunningNumber last = NumberWord(text, words.back().first, words.back().second);
        if (last.value >= 0) return last;
        RunningNumber first = NumberWord(text, words.front().first, words.front().second);
        if (first.value >= 0) return first;
    }
    const std::size_t end = text.find_last_of("0123456789");
    if (end == std::string::npos) return RunningNumber();
    const std::size_t start = text.find_last_not_of("0123456789", end);
    const std::size_t at = start == std::string::npos ? 0 : start + 1;
    return NumberWord(text, at, end + 1 - at);
}

std::string FoldRunningText(const std::string& text) {
    const RunningNumber number = FindRunningNumber(text);
    std::string folded;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (number.value >= 0 && at == number.at) {
            folded += '#';
            at += number.size - 1;
        } else if (c < '0' || c > '9') {
            folded += c;
        } else if (folded.empty() || folded.back() != '#') {
            folded += '#';
        }
    }
    return folded;
}

std::string RunningStartMarker(int id) { return kRunPrefix + IntegerText(id) + kCommentEnd; }

std::string PageRunningMarker(const PageRunning& p) {
    std::string text = kPagePrefix;
    for (int v : {p.head, p.headTop, p.headBottom, p.foot, p.footTop, p.footBottom, p.pageHeight, p.page, p.starts,
                  p.headNumber, p.headFormat, p.footNumber, p.footFormat})
        text += IntegerText(v) + ",";
    text.back() = '-';
    return text + "->";
}

bool ApplyRunningParts(const std::string& documentPath, int head, int foot) {
    RunningChoice choice;
    choice.head = head;
    choice.foot = foot;
    return ApplyRunningParts(documentPath, choice);
}

bool ApplyRunningParts(const std::string& documentPath, const RunningChoice& choice) {
    const std::string temporary = documentPath + ".running";
    FILE* in = std::fopen(documentPath.c_str(), "rb");
    if (!in) return false;
    FILE* out = std::fopen(temporary.c_str(), "wb");
    if (!out) {
        std::fclose(in);
        return false;
    }
    RunningFilter filter(choice);
    std::string buffer, written;
    std::vector<char> chunk(kChunk);
    bool ok = true;
    while (ok) {
        const std::size_t n = std::fread(chunk.data(), 1, chunk.size(), in);
        buffer.append(chunk.data(), n);
        const bool atEnd = n < chunk.size();
        written.clear();
        filter.process(buffer, atEnd, written);
        ok = std::fwrite(written.data(), 1, written.size(), out) == written.size();
        if (atEnd) {
            ok = ok && !std::ferror(in) && buffer.empty();
            break;
        }
    }
    std::fclose(in);
    ok = std::fclose(out) == 0 && ok;
    if (ok && std::rename(temporary.c_str(), documentPath.c_str()) == 0) return true;
    std::remove(temporary.c_str());
    return false;
}

namespace {

// The paragraph with the text from digitsStart to digitsEnd, inside the
// w:t that starts at textStart, made a PAGE field in the same run look.
std::string PageFieldAt(const std::string& xml, std::size_t textStart, std::size_t digitsStart,
                        std::size_t digitsEnd) {
    const std::size_t run = xml.rfind("<w:r>", textStart);
    std::string runProperties;
    if (run != std::string::npos && xml.compare(run + 5, 7, "<w:rPr>") == 0) {
        const std::size_t end = xml.find("</w:rPr>", run);
        runProperties = xml.substr(run + 5, end + 8 - (run + 5));
    }
    const std::string open = "<w:r>" + runProperties;
    const std::size_t textOpen = xml.find('>', textStart) + 1;
    std::string result = xml.substr(0, textStart) + "<w:t xml:space=\"preserve\">" +
                         xml.substr(textOpen, digitsStart - textOpen) + "</w:t></w:r>";
    result += open + "<w:fldChar w:fldCharType=\"begin\"/></w:r>";
    result += open + "<w:instrText xml:space=\"preserve\"> PAGE </w:instrText></w:r>";
    result += open + "<w:fldChar w:fldCharType=\"separate\"/></w:r>";
    result += open + "<w:t>" + xml.substr(digitsStart, digitsEnd - digitsStart) + "</w:t></w:r>";
    result += open + "<w:fldChar w:fldCharType=\"end\"/></w:r>";
    result += open + "<w:t xml:space=\"preserve\">" + xml.substr(digitsEnd);
    return result;
}

}  // namespace

std::string WithPageField(const std::string& xml) {
    // The last w:t whose text holds a digit, and its last run of digits.
    std::size_t textStart = std::string::npos, digitsStart = 0, digitsEnd = 0;
    for (std::size_t at = xml.find("<w:t"); at != std::string::npos; at = xml.find("<w:t", at + 1)) {
        if (xml.compare(at, 5, "<w:t>") != 0 && xml.compare(at, 5, "<w:t ") != 0) continue;
        const std::size_t open = xml.find('>', at);
        const std::size_t close = xml.find("</w:t>", open);
        if (open == std::string::npos || close == std::string::npos) break;
        for (std::size_t k = close; k > open + 1; --k) {
            if (xml[k - 1] < '0' || xml[k - 1] > '9') continue;
            std::size_t first = k - 1;
            while (first > open + 1 && xml[first - 1] >= '0' && xml[first - 1] <= '9') --first;
            textStart = at;
            digitsStart = first;
            digitsEnd = k;
            break;
        }
    }
    if (textStart == std::string::npos) return xml;
    return PageFieldAt(xml, textStart, digitsStart, digitsEnd);
}

std::string WithPageField(const std::string& xml, const std::string& number) {
    if (number.empty()) return xml;
    std::size_t textStart = std::string::npos, found = 0;
    for (std::size_t at = xml.find("<w:t"); at != std::string::npos; at = xml.find("<w:t", at + 1)) {
        if (xml.compare(at, 5, "<w:t>") != 0 && xml.compare(at, 5, "<w:t ") != 0) continue;
        const std::size_t open = xml.find('>', at);
        const std::size_t close = xml.find("</w:t>", open);
        if (open == std::string::npos || close == std::string::npos) break;
        for (std::size_t k = xml.find(number, open + 1); k != std::string::npos && k + number.size() <= close;
             k = xml.find(number, k + 1)) {
            const bool alone = !IsWordByte(static_cast<unsigned char>(xml[k - 1])) &&
                               !IsWordByte(static_cast<unsigned char>(xml[k + number.size()]));
            if (!alone) continue;
            textStart = at;
            found = k;
        }
    }
    if (textStart == std::string::npos) return xml;
    return PageFieldAt(xml, textStart, found, found + number.size());
}

}  // namespace lexaro
