#pragma once

#include <string>

namespace lexaro {

// One picture or vector shape of a page, in painting order.
struct PageGraphic {
    std::string fileName;
};

}  // namespace lexaro
