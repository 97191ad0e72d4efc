#pragma once

#include <string>

namespace lexaro {

// Space, tab, line feed, carriage return, vertical tab or form feed.
inline bool IsAsciiSpace(char c) {
    // One test against a bit set of the six, not six comparisons.
    constexpr unsigned long long kSpaces = (1ULL << ' ') | (1ULL << '\t') | (1ULL << '\n') | (1ULL << '\r') |
                                           (1ULL << '\v') | (1ULL << '\f');
    const unsigned char u = static_cast<unsigned char>(c);
    return u <= ' ' && ((kSpaces >> u) & 1) != 0;
}
// True when the text is empty or holds ASCII white space only (inline: asked
// of every glyph in several passes).
inline bool IsAllSpace(const std::string& text) {
    for (char c : text)
        if (!IsAsciiSpace(c)) return false;
    return true;
}
// The text without ASCII white space at either end.
std::string Trim(const std::string& text);
// The line of text that starts at pos, without its '\n', and pos moved past
// it, as std::getline reads lines; false when no character is left.
bool NextLine(const std::string& text, std::size_t& pos, std::string& line);

}  // namespace lexaro
