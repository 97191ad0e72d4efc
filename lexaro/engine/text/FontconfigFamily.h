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

// The face a reader here draws a family with: InstalledFaceFor's, else, for
// the East Asian Office names this program writes (宋体, ＭＳ 明朝, 맑은 고딕…),
// fontconfig's best match for the name in its language, as LibreOffice takes
// it (a Noto CJK face where fonts-noto-cjk is installed). Empty path when none.
InstalledFace ReaderFaceFor(const std::string& family, bool bold, bool italic);

}  // namespace lexaro
