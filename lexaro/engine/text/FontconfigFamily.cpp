#include "text/FontconfigFamily.h"

#include <fontconfig/fontconfig.h>

#include <cctype>

#include "text/FontAnswerCache.h"
#include "text/SharedFontAnswers.h"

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

// fontconfig's match for the family (and, when asked, weight and slant),
// or null when fontconfig only falls back to a generic face. The caller
// destroys it.
FcPattern* StrongMatch(const std::string& family, bool styled, bool bold, bool italic,
                       const char* language = nullptr) {
    if (family.empty() || !FcInit()) return nullptr;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return nullptr;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    if (language) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(language));
    if (styled) {
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    }
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* name = nullptr;
    // With a language the best match is wanted, whatever binds it.
    if (match && !language && !(FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name &&
                                BoundStrongly(pattern, name))) {
        FcPatternDestroy(match);
        match = nullptr;
    }
    FcPatternDestroy(pattern);
    return match;
}

std::string AskFontconfigFamily(const std::string& family) {
    std::string found;
    FcPattern* match = StrongMatch(family, false, false, false);
    FcChar8* name = nullptr;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name)
        found = reinterpret_cast<const char*>(name);
    if (match) FcPatternDestroy(match);
    return found;
}

// The East Asian Office names this program writes, and their language.
struct EastAsianName {
    const char* name;
    const char* language;
};
const EastAsianName kEastAsianNames[] = {
    {"宋体", "zh-cn"},     {"黑体", "zh-cn"},     {"楷体", "zh-cn"},     {"隶书", "zh-cn"},
    {"幼圆", "zh-cn"},     {"仿宋", "zh-cn"},     {"方正舒体", "zh-cn"}, {"方正姚体", "zh-cn"},
    {"华文彩云", "zh-cn"}, {"华文新魏", "zh-cn"}, {"华文中宋", "zh-cn"}, {"华文仿宋", "zh-cn"},
    {"华文细黑", "zh-cn"}, {"华文行楷", "zh-cn"}, {"ＭＳ 明朝", "ja"},   {"新細明體", "zh-tw"},
    {"맑은 고딕", "ko"},
};

const char* EastAsianLanguage(const std::string& family) {
    for (const EastAsianName& n : kEastAsianNames)
        if (family == n.name) return n.language;
    return nullptr;
}

InstalledFace AskFontconfigFace(const std::string& family, bool bold, bool italic, const char* language = nullptr) {
    InstalledFace face;
    FcPattern* match = StrongMatch(family, true, bold, italic, language);
    if (!match) return face;
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
        face.path = reinterpret_cast<const char*>(file);
        if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) face.index = index;
    }
    FcPatternDestroy(match);
    return face;
}

}  // namespace

std::string InstalledFamilyFor(const std::string& family) {
    return SharedFontAnswers().family(family, [&] { return AskFontconfigFamily(family); });
}

InstalledFace InstalledFaceFor(const std::string& family, bool bold, bool italic) {
    return SharedFontAnswers().face(family, bold, italic, [&] { return AskFontconfigFace(family, bold, italic); });
}

InstalledFace ReaderFaceFor(const std::string& family, bool bold, bool italic) {
    InstalledFace face = InstalledFaceFor(family, bold, italic);
    const char* language = EastAsianLanguage(family);
    if (!face.path.empty() || !language) return face;
    // Kept apart from the strong answers under a key no family name has.
    const std::string key = family + ":lang=" + language;
    return SharedFontAnswers().face(key, bold, italic,
                                    [&] { return AskFontconfigFace(family, bold, italic, language); });
}

}  // namespace lexaro
