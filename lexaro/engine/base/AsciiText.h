#pragma once

#include <string>

namespace lexaro {

// Space, tab, line feed, carriage return, vertical tab or form feed.
bool IsAsciiSpace(char c);
// True when the text is empty or holds ASCII white space only.
bool IsAllSpace(const std::string& text);
// The text without ASCII white space at either end.
std::string Trim(const std::string& text);

}  // namespace lexaro
