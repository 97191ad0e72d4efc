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

// A picture as a character of the paragraph being written: one run, its
// size the picture's, no place on the page of its own.
void WriteInlinePicture(const PageGraphic& picture, XmlWriter& xml);

}  // namespace lexaro
