#pragma once

#include <string>

namespace lexaro {

// One picture or vector shape of a page, in painting order.
struct PageGraphic {
    std::string fileName;
    double pageWidth = 0;   // points
    double pageHeight = 0;  // points
};

}  // namespace lexaro
