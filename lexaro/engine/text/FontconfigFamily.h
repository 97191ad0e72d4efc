#pragma once

#include <string>

namespace lexaro {

// The installed family fontconfig gives for a family name when it is that
// family itself or an alias fontconfig binds to it (a metric twin such as
// Nimbus Sans for Helvetica); empty when fontconfig only falls back to a
// generic face.
std::string InstalledFamilyFor(const std::string& family);

// The font file (and face index within it) fontconfig picks for a family
// in the given weight and slant, under the same rule: empty path when
// fontconfig only falls back to a generic face.
struct InstalledFace {
    std::string path;
    int index = 0;
};
InstalledFace InstalledFaceFor(const std::string& family, bool bold, bool italic);

}  // namespace lexaro
