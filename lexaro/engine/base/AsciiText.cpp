#include "base/AsciiText.h"

namespace lexaro {

std::string Trim(const std::string& text) {
    std::size_t b = 0, e = text.size();
    while (b < e && IsAsciiSpace(text[b])) ++b;
    while (e > b && IsAsciiSpace(text[e - 1])) --e;
    return text.substr(b, e - b);
}

}  // namespace lexaro
