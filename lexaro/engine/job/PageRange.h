#pragma once

#include <string>
#include <vector>

namespace lexaro {

// Appends the pages of a page-range text ("All Pages" or "1,5,3-12") to pages,
// in written order with duplicates kept.
void ParsePageRange(const std::string& text, int pageCount, std::vector<int>& pages);
// One token: a number, or "from-to" (both included).
void ParseRangeToken(const std::string& token, int pageCount, std::vector<int>& pages);

}  // namespace lexaro
