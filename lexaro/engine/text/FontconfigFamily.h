#pragma once

#include <string>

namespace lexaro {

// The installed family fontconfig gives for a family name when it is that
// family itself or an alias fontconfig binds to it (a metric twin such as
// Nimbus Sans for Helvetica); empty when fontconfig only falls back to a
// generic face.
std::string InstalledFamilyFor(const std::string& family);

}  // namespace lexaro
