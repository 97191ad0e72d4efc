#pragma once

#include <string>
#include <vector>

namespace lexaro {

// A bookmark a page holds: at the line nearest below `top` (device points;
// < 0 = the page's first line), with the outline level its paragraph gets
// (-1 = none).
struct PageAnchor {
    double top = -1;
    std::string name;
    int id = 0;  // w:id, unique in the document
    int outlineLevel = -1;
};

// A link as emission writes it: the glyphs whose centre lies in the rectangle
// become a hyperlink to the relationship (external) or to the bookmark.
struct LinkSpan {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::string relationshipId;
    std::string anchor;

    bool contains(double x, double y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// What a page carries beyond its look.
struct PageStructure {
    std::vector<LinkSpan> links;
    std::vector<PageAnchor> anchors;
};

}  // namespace lexaro
