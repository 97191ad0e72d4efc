#pragma once

#include <array>

#include "pictures/PageGraphic.h"

namespace lexaro {

// A filled rectangle without outline in the given colour, over the area
// left, top, width, height (points): laid over a scan's recognised line, it
// hides the line's pixels so that the text written over it is not seen twice.
PageGraphic TextAreaCover(double left, double top, double width, double height,
                          const std::array<unsigned char, 3>& colour, int pageNumber, double pageWidth,
                          double pageHeight);

}  // namespace lexaro
