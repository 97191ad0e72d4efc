#include "text/FontconfigFamily.h"

#include <fontconfig/fontconfig.h>

#include <cctype>

namespace lexaro {

namespace {

// Family names compare as fontconfig compares them: blanks and case ignored.
std::string FamilyKey(const FcChar8* name) {
    std::string key;
    for (const FcChar8* c = name; *c; ++c)
        if (*c != ' ') key += static_cast<char>(std::tolower(*c));
    return key;
}

bool SameFamily(const FcChar8* a, const FcChar8* b) { return FamilyKey(a) == FamilyKey(b); }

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
