#include "base/AsciiText.h"

namespace lexaro {

std::string Trim(const std::string& text) {
    std::size_t b = 0, e = text.size();
    while (b < e && IsAsciiSpace(text[b])) ++b;
    while (e > b && IsAsciiSpace(text[e - 1])) --e;
    return text.substr(b, e - b);
}

bool NextLine(const std::string& text, std::size_t& pos, std::string& line) {
    if (pos >= text.size()) return false;
    const std::size_t end = text.find('\n', pos);
    const std::size_t stop = end == std::string::npos ? text.size() : end;
    line.assign(text, pos, stop - pos);
    pos = end == std::string::npos ? text.size() : end + 1;
    return true;
}

}  // namespace lexaro
