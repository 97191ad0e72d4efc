#pragma once

#include <string>
#include <vector>

namespace lexaro {

// Appends the pages of a page-range text ("All Pages" or "1,5,3-12") to pages,
// in written order with duplicates kept.
void ParsePageRange(const std::string& text, int pageCount, std::vector<int>& pages);
// True when text is "All Pages" (any case) or a comma-separated list of
// page numbers from 1 and ranges such as 3-12, blanks around each allowed;
// otherwise false with badPart set to the first part that is neither.
bool CheckPageRange(const std::string& text, std::string& badPart);
// One token: a number, or "from-to" (both included).
void ParseRangeToken(const std::string& token, int pageCount, std::vector<int>& pages);

}  // namespace lexaro
