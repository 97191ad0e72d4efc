#pragma once

#include <string>
#include <vector>

namespace lexaro {

// A page range is "All Pages" or "all" (any case), or a comma-separated list
// of page numbers from 1 and ranges such as 3-12, blanks allowed around each
// part. Pages come out in written order with repeats kept. The command line
// and the window check ranges here, so both say the same.

bool IsAllPages(const std::string& text);

// Empty when text is a page range; otherwise a message naming the first part
// that is not one (a reversed range such as 5-2 included).
std::string PageRangeError(const std::string& text);

// As above, and every part must select a page of a document of pageCount
// pages: a part that starts past the last page fails with a message saying
// how many pages the PDF has. A range's end past the last page means "to the
// last page".
std::string PageRangeError(const std::string& text, int pageCount);

// The pages text selects of a document of pageCount pages; empty when
// PageRangeError(text, pageCount) is not.
std::vector<int> SelectedPages(const std::string& text, int pageCount);

}  // namespace lexaro
