#include "job/PageRange.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <string>

#include "base/AsciiText.h"

namespace lexaro {

namespace {

struct RangePart {
    std::string text;  // trimmed, as the user wrote it
    int from = 0;
    int to = 0;
};

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A page number from 1, digits only; 0 when the text is not one. Numbers
// past any page count stop at INT_MAX: "2-99999999999" still runs to the end.
int PageNumber(const std::string& text) {
    if (text.empty()) return 0;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        value = std::min<long long>(value * 10 + (c - '0'), INT_MAX);
    }
    return static_cast<int>(value);
}

bool ReadPart(const std::string& raw, RangePart& part) {
    part.text = Trim(raw);
    const auto dash = part.text.find('-');
    if (dash == std::string::npos) {
        part.from = part.to = PageNumber(part.text);
    } else {
        part.from = PageNumber(Trim(part.text.substr(0, dash)));
        part.to = PageNumber(Trim(part.text.substr(dash + 1)));
    }
    return part.from > 0 && part.to > 0;
}

std::vector<std::string> SplitAtCommas(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) return parts;
        start = comma + 1;
    }
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The parts of text, or the message about the first one that is wrong.
std::string ReadParts(const std::string& text, std::vector<RangePart>& parts) {
    if (IsAllSpace(text)) return "the page range is empty (write page numbers such as 1,5,3-12, or all)";
    for (const std::string& raw : SplitAtCommas(text)) {
        RangePart part;
        if (!ReadPart(raw, part))
            return "the page range part " + Quoted(part.text) +
                   " is not a page number (from 1) or a range such as 3-12";
        if (part.from > part.to)
            return "the page range part " + Quoted(part.text) + " runs backwards (write " +
                   std::to_string(part.to) + "-" + std::to_string(part.from) + ")";
        parts.push_back(part);
    }
    return std::string();
}

std::string PagesOfDocument(int pageCount) {
    return pageCount == 1 ? "the PDF has 1 page" : "the PDF has " + std::to_string(pageCount) + " pages";
}

}  // namespace

bool IsAllPages(const std::string& text) {
    const std::string words = Lower(Trim(text));
    return words == "all pages" || words == "all";
}

std::string PageRangeError(const std::string& text) {
    if (IsAllPages(text)) return std::string();
    std::vector<RangePart> parts;
    return ReadParts(text, parts);
}

std::string PageRangeError(const std::string& text, int pageCount) {
    if (IsAllPages(text)) return pageCount > 0 ? std::string() : "the PDF has no pages";
    std::vector<RangePart> parts;
    const std::string error = ReadParts(text, parts);
    if (!error.empty()) return error;
    for (const RangePart& part : parts)
        if (part.from > pageCount)
            return "the page range part " + Quoted(part.text) + " selects no page: " + PagesOfDocument(pageCount);
    return std::string();
}

std::vector<int> SelectedPages(const std::string& text, int pageCount) {
    std::vector<int> pages;
    if (!PageRangeError(text, pageCount).empty()) return pages;
    if (IsAllPages(text)) {
        for (int p = 1; p <= pageCount; ++p) pages.push_back(p);
        return pages;
    }
    std::vector<RangePart> parts;
    ReadParts(text, parts);
    for (const RangePart& part : parts)
        for (int p = part.from; p <= std::min(part.to, pageCount); ++p) pages.push_back(p);
    return pages;
}

}  // namespace lexaro
