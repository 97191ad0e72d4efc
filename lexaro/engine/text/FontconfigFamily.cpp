#include "text/FontconfigFamily.h"

#include <fontconfig/fontconfig.h>

namespace lexaro {

namespace {

bool SameFamily(const FcChar8* a, const FcChar8* b) { return FcStrCmpIgnoreBlanksAndCase(a, b) == 0; }

// The family appears in the substituted pattern bound strongly: the request
// itself or an alias the configuration declares equivalent. Generic fallbacks
// are bound weakly.
bool BoundStrongly(FcPattern* pattern, const FcChar8* family) {
    FcValue value;
    FcValueBinding binding;
    for (int k = 0; FcPatternGetWithBinding(pattern, FC_FAMILY, k, &value, &binding) == FcResultMatch; ++k) {
        if (value.type != FcTypeString) continue;
        if (binding != FcValueBindingWeak && SameFamily(value.u.s, family)) return true;
    }
    return false;
}

}  // namespace

std::string InstalledFamilyFor(const std::string& family) {
    std::string found;
    if (family.empty() || !FcInit()) return found;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return found;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* name = nullptr;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name &&
        BoundStrongly(pattern, name))
        found = reinterpret_cast<const char*>(name);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return found;
}

}  // namespace lexaro
