#pragma once

#include <string>

namespace lexaro {

// Space, tab, line feed, carriage return, vertical tab or form feed.
inline bool IsAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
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

}  // namespace lexaro
