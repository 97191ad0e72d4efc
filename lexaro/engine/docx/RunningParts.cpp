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
// bytes read at a time; a marker and the section properties after it are far shorter.
constexpr std::size_t kChunk = 1 << 20;
constexpr std::size_t kMarkerRoom = 4096;

bool StartsWith(const std::string& text, std::size_t at, const char* prefix) {
    return text.compare(at, std::char_traits<char>::length(prefix), prefix) == 0;
}

std::string PageMargins(const PageRunning& page, int head, int foot) {
    const bool hasHead = head >= 0 && page.head == head, hasFoot = foot >= 0 && page.foot == foot;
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
    int* const slots[] = {&p.head, &p.headTop, &p.headBottom, &p.foot, &p.footTop, &p.footBottom, &p.pageHeight};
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
    RunningFilter(int head, int foot) : head_(head), foot_(foot) {}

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
                dropping_ = id == head_ || id == foot_;
                at = after;
            } else if (pageMarker) {
                const std::size_t fields = marker + std::char_traits<char>::length(kPagePrefix);
                const PageRunning page = ParsePage(buffer.substr(fields, close - fields));
                out.append(buffer, after, margins - after);
                out += PageMargins(page, head_, foot_);
                at = marginsEnd + 2;
            } else if (StartsWith(buffer, marker, kReferencesMarker)) {
                if (!referenced_) {
                    if (head_ >= 0)
                        out += std::string("<w:headerReference w:type=\"default\" r:id=\"") + kHeaderRelationshipId +
                               "\"/>";
                    if (foot_ >= 0)
                        out += std::string("<w:footerReference w:type=\"default\" r:id=\"") + kFooterRelationshipId +
                               "\"/>";
                    referenced_ = true;
                }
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
    int head_, foot_;
    bool dropping_ = false;
    bool referenced_ = false;
};

}  // namespace

const char kRunningEndMarker[] = "<!--/lexaro-run-->";
const char kReferencesMarker[] = "<!--lexaro-refs-->";
const char kHeaderRelationshipId[] = "rIdLexaroHeader";
const char kFooterRelationshipId[] = "rIdLexaroFooter";

std::string RunningStartMarker(int id) { return kRunPrefix + IntegerText(id) + kCommentEnd; }

std::string PageRunningMarker(const PageRunning& p) {
    std::string text = kPagePrefix;
    for (int v : {p.head, p.headTop, p.headBottom, p.foot, p.footTop, p.footBottom, p.pageHeight})
        text += IntegerText(v) + ",";
    text.back() = '-';
    return text + "->";
}

bool ApplyRunningParts(const std::string& documentPath, int head, int foot) {
    const std::string temporary = documentPath + ".running";
    FILE* in = std::fopen(documentPath.c_str(), "rb");
    if (!in) return false;
    FILE* out = std::fopen(temporary.c_str(), "wb");
    if (!out) {
        std::fclose(in);
        return false;
    }
    RunningFilter filter(head, foot);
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

}  // namespace lexaro
