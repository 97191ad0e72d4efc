#pragma once

#include <vector>

#include "docx/XmlWriter.h"
#include "pictures/PageGraphic.h"

namespace lexaro {

// Writes one run per picture or shape into the paragraph being written.
void EmitPageGraphics(const std::vector<PageGraphic>& graphics, XmlWriter& xml);

}  // namespace lexaro
