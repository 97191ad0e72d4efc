#pragma once

#include <string>

#include "docx/FontUsage.h"

namespace lexaro {

// Writes word/fontTable.xml of the package in packageFolder: one entry per
// font the document's runs name. False when the part cannot be written.
bool WriteDocumentFonts(const std::string& packageFolder, const FontUsage& usage);

}  // namespace lexaro
