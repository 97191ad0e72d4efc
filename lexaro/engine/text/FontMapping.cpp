/*
 * Turns PDF font names into font names for the Word document. BuildInstalledFontTable() fills one
 * process-wide table through the shared answer cache, and MapFont() tries in turn that table, the
 * fixed name rules, fontconfig and the face of the font's class. Names are compared in the reduced
 * form MatchName() gives both sides. The table is read without a lock, so it has to be built
 * before other threads map fonts. CjkFallbackFace() is independent of the table and chooses by
 * character and collection.
 */
#include "text/FontMapping.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <mutex>

#include "base/AsciiText.h"
#include "text/FontAnswerCache.h"
#include "text/FontconfigFamily.h"
#include "text/PdfFontName.h"
#include "text/SharedFontAnswers.h"

namespace lexaro {

namespace {

// Removed in this order, case-sensitively and wherever they occur. "TimesNewRomanPS-BoldMT" loses
// "Bold", "MT", "PS" and "-" and becomes "TimesNewRoman", the same key that "Times New Roman"
// gives without its blanks.
const char* const kRemovedParts[] = {"Bold", "Italic", "Oblique", "MT", "Regular", "PS",
                                     "IdentityH", "GBK", "Light", ",", "-", " "};

// Office faces that documents name, and the installed families fontconfig
// may hand out for them with the same metrics.
struct MetricAlias {
    const char* officeName;
    const char* substitutes[5];
};
// Substitutes are compared with fontconfig's family name exactly, including case and blanks.
// Unused places are null and are skipped by IsSubstituteOf().
const MetricAlias kMetricAliases[] = {
    {"Times New Roman", {"Liberation Serif", "Tinos", "Nimbus Roman", "TeX Gyre Termes", nullptr}},
    {"Arial", {"Liberation Sans", "Arimo", "Nimbus Sans", "TeX Gyre Heros", nullptr}},
    {"Courier New", {"Liberation Mono", "Cousine", "Nimbus Mono PS", "TeX Gyre Cursor", nullptr}},
    {"Arial Narrow", {"Liberation Sans Narrow", "Nimbus Sans Narrow", nullptr, nullptr, nullptr}},
    {"Calibri", {"Carlito", nullptr, nullptr, nullptr, nullptr}},
    {"Cambria", {"Caladea", nullptr, nullptr, nullptr, nullptr}},
};

struct NameRule {
    bool whole;  // equals rather than contains
    const char* pattern;
    const char* result;
};
// Patterns are matched against the lower-cased match name, so they must be lower case and free of
// blanks and hyphens. The last rule that applies wins, so a more specific pattern belongs further
// down. A whole match keeps "simsun" from also taking "simsunextb".
const NameRule kNameRules[] = {
    {true, "timesroman", "Times New Roman"},
    {true, "simsun", "宋体"},
    {true, "simhei", "黑体"},
    {true, "simkai", "楷体"},
    {true, "simli", "隶书"},
    {true, "simyou", "幼圆"},
    {true, "simfang", "仿宋"},
    {true, "fangsong", "仿宋"},
    {false, "kaiti", "楷体"},
    {false, "lisu", "隶书"},
    {false, "youyuan", "幼圆"},
    {false, "fzstk", "方正舒体"},
    {false, "fzshuti", "方正舒体"},
    {false, "fzytk", "方正姚体"},
    {false, "fzyaoti", "方正姚体"},
    {false, "stcaiyun", "华文彩云"},
    {false, "stxinwei", "华文新魏"},
    {false, "stzhongs", "华文中宋"},
    {false, "stzhongsong", "华文中宋"},
    {false, "stfangso", "华文仿宋"},
    {false, "stfangsong", "华文仿宋"},
    {false, "stxihei", "华文细黑"},
    {false, "stxingka", "华文行楷"},
    {false, "stxingkai", "华文行楷"},
    {false, "gillsans", "Gill Sans MT"},
};

// The search resumes where the part was cut out, so text before that point is not looked at again;
// the part must not be empty, or the loop would not end.
void EraseAll(std::string& text, const std::string& part) {
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) text.erase(at, part.size());
}

std::string AsciiLower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// fontconfig's best match may be just a generic fallback, so the caller has to check that the
// family returned is one it expects.
std::string FamilyFontconfigPicks(const char* family) {
    std::string picked;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
    if (!pattern) return picked;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* name = nullptr;
    // The string belongs to match, so it is copied before the pattern is destroyed.
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name)
        picked = reinterpret_cast<const char*>(name);
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return picked;
}

bool HasFace(const InstalledFontTable& table, const std::string& face) {
    return std::any_of(table.begin(), table.end(), [&](const InstalledFont& f) { return f.faceName == face; });
}

bool IsSubstituteOf(const MetricAlias& alias, const std::string& family) {
    for (const char* substitute : alias.substitutes)
        if (substitute && family == substitute) return true;
    return false;
}

// The Office face an installed family stands in for with the same metrics,
// when the table lists that face (fontconfig serves it here); else the
// family itself.
std::string OfficeNameFor(const std::string& family, const InstalledFontTable& table) {
    for (const MetricAlias& alias : kMetricAliases)
        if (IsSubstituteOf(alias, family) && HasFace(table, alias.officeName)) return alias.officeName;
    return family;
}

// The family fontconfig finds for the font's name, in the name a reader of
// the .docx is most likely to have; empty when fontconfig knows none.
std::string FontconfigMapping(const std::string& pdfFontName, const InstalledFontTable& table) {
    // The queries are tried in order and the first one with an installed family decides. Each goes
    // through the shared answer cache, so fonts with a query in common ask fontconfig once.
    for (const std::string& query : FamilyQueries(pdfFontName)) {
        const std::string family = InstalledFamilyFor(query);
        if (!family.empty()) return OfficeNameFor(family, table);
    }
    return std::string();
}

InstalledFontTable& Table() {
    static InstalledFontTable table;
    return table;
}

}  // namespace

std::string MatchName(const std::string& name) {
    std::string key = name;
    for (const char* part : kRemovedParts) EraseAll(key, part);
    return Trim(key);
}

// When fontconfig cannot start, the table stays empty, and MapFont() then gives kFallbackFont for
// every name.
InstalledFontTable EnumerateInstalledFonts() {
    InstalledFontTable table;
    if (!FcInit()) return table;
    FcPattern* all = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* set = FcFontList(nullptr, all, objects);
    if (set) {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* family = nullptr;
            // A font can carry several family names, for example in different languages; each gets
            // a row, so a PDF may use any of them.
            for (int k = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, k, &family) == FcResultMatch; ++k) {
                const std::string face = reinterpret_cast<const char*>(family);
                table.push_back({face, MatchName(face)});
            }
        }
        FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(all);

    // Documents name the Office faces; the reader of the .docx has them or
    // substitutes them, so they are the names to write when a metric twin is here.
    for (const MetricAlias& alias : kMetricAliases) {
        if (HasFace(table, alias.officeName)) continue;
        const std::string picked = FamilyFontconfigPicks(alias.officeName);
        if (IsSubstituteOf(alias, picked)) table.push_back({alias.officeName, MatchName(alias.officeName)});
    }
    return table;
}

void BuildInstalledFontTable() {
    static std::once_flag once;
    // Concurrent callers wait here until the first has filled the table. The enumeration itself
    // runs only when the cache holds no table.
    std::call_once(once, [] { Table() = SharedFontAnswers().table(EnumerateInstalledFonts); });
}

const InstalledFontTable& InstalledFonts() { return Table(); }

std::string MapFontName(const std::string& pdfFontName) { return MapFont(pdfFontName, FontDesign(), Table()).name; }

std::string MapFontName(const std::string& pdfFontName, const InstalledFontTable& table) {
    return MapFont(pdfFontName, FontDesign(), table).name;
}

MappedFont MapFont(const std::string& pdfFontName, const FontDesign& design) {
    return MapFont(pdfFontName, design, Table());
}

MappedFont MapFont(const std::string& pdfFontName, const FontDesign& design, const InstalledFontTable& table) {
    if (table.empty()) return {kFallbackFont, true};
    const std::string key = MatchName(pdfFontName);
    // The first row with the key wins, and its name is returned in the system's spelling:
    // "Arial-BoldMT" has the key "Arial" and gives "Arial". Weight and slant are lost here and
    // have to reach the document another way.
    for (const InstalledFont& font : table)
        if (font.matchName == key) return {font.faceName, false};

    const char* named = nullptr;
    const std::string lower = AsciiLower(key);
    // There is no break, which is what lets a later rule override an earlier one. The result is
    // not looked up in the table, so a Chinese face is named even where it is not installed.
    for (const NameRule& rule : kNameRules) {
        const bool applies = rule.whole ? lower == rule.pattern : lower.find(rule.pattern) != std::string::npos;
        if (applies) named = rule.result;
    }
    if (named) return {named, false};
    // Takes the full PDF name rather than the key, since FamilyQueries() derives its own queries
    // from it.
    const std::string family = FontconfigMapping(pdfFontName, table);
    if (!family.empty()) return {family, false};
    return {ClassFallbackFace(pdfFontName, design), true};
}

namespace {

bool IsHangul(unsigned int c) {
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) || (c >= 0xAC00 && c <= 0xD7AF);
}

bool IsKana(unsigned int c) { return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF); }

// Besides ideographs this covers punctuation and full-width forms that several languages share, so
// the character alone does not settle the face.
bool IsHan(unsigned int c) {
    return (c >= 0x3000 && c <= 0x303F) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3134F);
}

}  // namespace

std::string CjkFallbackFace(unsigned int codePoint, const std::string& collection) {
    // The East Asian faces of the package's theme.
    const char* japanese = "ＭＳ 明朝";
    const char* simplified = "宋体";
    const char* traditional = "新細明體";
    const char* korean = "맑은 고딕";
    // Hangul and kana point to one language and are tested before the collection: U+3042 gets the
    // Japanese face whatever the collection says.
    if (IsHangul(codePoint)) return korean;
    if (IsKana(codePoint)) return japanese;
    if (!IsHan(codePoint)) return std::string();
    // For shared characters the collection decides: U+4E00 gets the traditional face with
    // "Adobe-CNS1" and the Japanese one with "Adobe-Japan1". An empty or other collection ends at
    // the simplified face.
    if (collection.find("Japan1") != std::string::npos) return japanese;
    if (collection.find("CNS1") != std::string::npos) return traditional;
    if (collection.find("Korea1") != std::string::npos) return korean;
    return simplified;
}

}  // namespace lexaro
