#pragma once

#include <string>
#include <vector>

#include "docx/FontUsage.h"

namespace lexaro {

// Writes word/fontTable.xml of the package in packageFolder: one entry per
// font the document's runs name. With embed (the usage must keep its
// characters), each face the runs use is carried too where its licence
// allows: subset to the characters it shows, obfuscated as
// word/fonts/fontN.odttf, with the font table's relationships, the content
// type and the settings that say the document carries fonts. notEmbedded
// (when given) gets one line per face left out and why. False when a part
// cannot be written.
bool WriteDocumentFonts(const std::string& packageFolder, const FontUsage& usage, bool embed = false,
                        std::vector<std::string>* notEmbedded = nullptr);

}  // namespace lexaro
