#include "job/PageRange.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <string>

#include "base/AsciiText.h"
#include "job/Paths.h"

namespace lexaro {

namespace {

// Leading white space and a sign are accepted; reading stops at the first
// other character; no digits reads as 0.
int ReadNumber(const std::string& text) {
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool IsPageNumber(const std::string& text) {
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return std::stol(text) >= 1;
}

bool IsRangePart(const std::string& part) {
    const std::string token = Trim(part);
    const auto dash = token.find('-');
    if (dash == std::string::npos) return IsPageNumber(token);
    return IsPageNumber(Trim(token.substr(0, dash))) && IsPageNumber(Trim(token.substr(dash + 1)));
}

}  // namespace

bool CheckPageRange(const std::string& text, std::string& badPart) {
    if (Lower(Trim(text)) == "all pages") return true;
    std::size_t start = 0;
    for (;;) {
        const auto comma = text.find(',', start);
        const std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!IsRangePart(part)) {
            badPart = Trim(part);
            return false;
        }
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

void ParseRangeToken(const std::string& token, int pageCount, std::vector<int>& pages) {
    const auto dash = token.find('-');
    if (dash == std::string::npos) {
        pages.push_back(ReadNumber(token));
        return;
    }
    const int from = ReadNumber(token.substr(0, dash));
    int to = ReadNumber(token.substr(dash + 1));
    // Every page past the end converts as the last page; a range reaching far
    // past it must not turn into millions of copies of that page.
    to = std::min(to, std::max(from, pageCount));
    for (long p = from; p <= to; ++p) pages.push_back(static_cast<int>(p));
}

void ParsePageRange(const std::string& text, int pageCount, std::vector<int>& pages) {
    if (Lower(Trim(text)) == "all pages") {
        for (int p = 1; p <= pageCount; ++p) pages.push_back(p);
        return;
    }
    std::string rest = text;
    auto n = rest.find(',');
    if (n == std::string::npos) {
        ParseRangeToken(rest, pageCount, pages);
        return;
    }
    // A leading comma yields nothing; two adjacent commas end the parse there.
    while (n != std::string::npos && n > 0) {
        const std::string token = rest.substr(0, n);
        rest = rest.substr(n + 1);
        n = rest.find(',');
        ParseRangeToken(token, pageCount, pages);
        if (n == std::string::npos && !rest.empty()) ParseRangeToken(rest, pageCount, pages);
    }
}

}  // namespace lexaro
