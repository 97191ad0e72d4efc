#pragma once

#include <vector>

#include "docx/XmlWriter.h"
#include "pictures/PageGraphic.h"

namespace lexaro {

// Writes one run per picture or shape into the paragraph being written; a
// graphic whose entry in hidden is set (shapes that became table borders and
// fills) is left out.
void EmitPageGraphics(const std::vector<PageGraphic>& graphics, XmlWriter& xml,
                      const std::vector<char>& hidden = {});

}  // namespace lexaro
