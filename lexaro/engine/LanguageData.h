#pragma once

#include <string>

namespace lexaro {

// Writes the language-support files and their configuration under
// <appFolder>CMAP/ on first start; failures are silent.
void ExtractLanguageFiles(const std::string& appFolder);

}  // namespace lexaro
