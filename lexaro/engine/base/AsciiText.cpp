#include "base/AsciiText.h"

namespace lexaro {

bool IsAsciiSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

bool IsAllSpace(const std::string& text) {
    for (char c : text)
        if (!IsAsciiSpace(c)) return false;
    return true;
}

std::string Trim(const std::string& text) {
    std::size_t b = 0, e = text.size();
    while (b < e && IsAsciiSpace(text[b])) ++b;
    while (e > b && IsAsciiSpace(text[e - 1])) --e;
    return text.substr(b, e - b);
}

}  // namespace lexaro
