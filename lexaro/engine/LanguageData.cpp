#include "LanguageData.h"

namespace lexaro {

void ExtractLanguageFiles(const std::string&) {}

}  // namespace lexaro
