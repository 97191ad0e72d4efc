#pragma once

#include <vector>

#include "pictures/PageGraphic.h"

namespace lexaro {

// Finishes the page's picture files on disk (soft masks, pattern tiles).
void PrepareGraphics(std::vector<PageGraphic>& graphics);

}  // namespace lexaro
