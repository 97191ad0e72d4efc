#include "FontMapping.h"

namespace lexaro {

void BuildInstalledFontTable() {}

std::string MapFontName(const std::string&) { return "Calibri"; }

}  // namespace lexaro
