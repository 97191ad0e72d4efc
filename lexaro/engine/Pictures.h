#pragma once

#include <string>
#include <vector>

#include "PageGraphic.h"
#include "XmlWriter.h"

namespace lexaro {

// Finishes the page's picture files on disk (soft masks, pattern tiles).
void PrepareGraphics(std::vector<PageGraphic>& graphics);
// Copies the pictures into word/media and writes their relationships.
void RegisterPictures(std::vector<PageGraphic>& graphics, int page, const std::string& packageFolder);
// Writes one run per picture or shape into the paragraph being written.
void EmitPageGraphics(const std::vector<PageGraphic>& graphics, XmlWriter& xml);

}  // namespace lexaro
