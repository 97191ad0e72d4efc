#pragma once

#include <string>

namespace lexaro {

// Fills the installed-font table once, before any conversion.
void BuildInstalledFontTable();
// The Word font name for a PDF font name.
std::string MapFontName(const std::string& pdfFontName);

}  // namespace lexaro
