#pragma once

#include <string>
#include <vector>

#include "structure/Destination.h"

class PDFDoc;

namespace lexaro {

// The deepest outline level a Word paragraph takes (w:outlineLvl 0-8).
constexpr int kDeepestOutlineLevel = 8;

// One entry of the PDF's outline in reading order (parents before children).
struct OutlineEntry {
    std::string title;  // UTF-8
    int level = 0;      // depth in the tree, 0 at the top, at most kDeepestOutlineLevel
    Destination target;
};

// The outline's entries whose action leads into the document; entries without
// such a destination are left out, their children kept.
std::vector<OutlineEntry> ReadOutline(PDFDoc& doc);

}  // namespace lexaro
