#include "text/PdfFontName.h"

#include <cctype>
#include <cstring>

namespace lexaro {

namespace {

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool EndsWith(const std::string& text, const char* suffix) {
    const std::size_t n = std::strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

enum class TexFamily { None, Serif, Sans, Mono, Math };

struct TexShape {
    const char* code;  // after the cm/ec/sf/tc prefix, before the design size
    TexFamily family;
    bool bold;
    bool italic;
};

// Computer Modern (cm), EC and cm-super (ec, sf, tc) shape codes.
const TexShape kTexShapes[] = {
    {"r", TexFamily::Serif, false, false},    {"rm", TexFamily::Serif, false, false},
    {"b", TexFamily::Serif, true, false},     {"bx", TexFamily::Serif, true, false},
    {"rb", TexFamily::Serif, true, false},    {"bxsl", TexFamily::Serif, true, true},
    {"bxti", TexFamily::Serif, true, true},   {"bi", TexFamily::Serif, true, true},
    {"bl", TexFamily::Serif, true, true},     {"ti", TexFamily::Serif, false, true},
    {"sl", TexFamily::Serif, false, true},    {"u", TexFamily::Serif, false, true},
    {"ui", TexFamily::Serif, false, true},    {"csc", TexFamily::Serif, false, false},
    {"cc", TexFamily::Serif, false, false},   {"mi", TexFamily::Serif, false, true},
    {"mib", TexFamily::Serif, true, true},    {"fib", TexFamily::Serif, false, false},
    {"dunh", TexFamily::Serif, false, false}, {"tt", TexFamily::Mono, false, false},
    {"sltt", TexFamily::Mono, false, true},   {"itt", TexFamily::Mono, false, true},
    {"it", TexFamily::Mono, false, true},     {"st", TexFamily::Mono, false, true},
    {"tcsc", TexFamily::Mono, false, false},  {"vtt", TexFamily::Mono, false, false},
    {"ss", TexFamily::Sans, false, false},    {"ssbx", TexFamily::Sans, true, false},
    {"ssdc", TexFamily::Sans, true, false},   {"ssi", TexFamily::Sans, false, true},
    {"sssi", TexFamily::Sans, false, true},   {"ssq", TexFamily::Sans, false, false},
    {"ssqi", TexFamily::Sans, false, true},   {"si", TexFamily::Sans, false, true},
    {"sx", TexFamily::Sans, true, false},     {"so", TexFamily::Sans, false, true},
    {"sy", TexFamily::Math, false, false},    {"bsy", TexFamily::Math, true, false},
    {"ex", TexFamily::Math, false, false},
};

// A TeX shape for names such as "CMBX10", "ecti1000", "SFRM1200"; null otherwise.
const TexShape* TexShapeOf(const std::string& pdfFontName) {
    const std::string lower = Lower(pdfFontName);
    const char* prefixes[] = {"cm", "ec", "sf", "tc"};
    for (const char* prefix : prefixes) {
        if (!StartsWith(lower, prefix)) continue;
        std::size_t end = lower.size();
        while (end > 2 && std::isdigit(static_cast<unsigned char>(lower[end - 1]))) --end;
        if (end == lower.size()) return nullptr;  // TeX names carry their design size
        const std::string code = lower.substr(2, end - 2);
        for (const TexShape& shape : kTexShapes)
            if (code == shape.code) return &shape;
        return nullptr;
    }
    return nullptr;
}

// Latin Modern's family for names such as "LMRoman10-Bold", "LMSans12", "LMMono9".
TexFamily LatinModernFamily(const std::string& pdfFontName) {
    if (StartsWith(pdfFontName, "LMRoman")) return TexFamily::Serif;
    if (StartsWith(pdfFontName, "LMSans")) return TexFamily::Sans;
    if (StartsWith(pdfFontName, "LMMono") || StartsWith(pdfFontName, "LMTypewriter")) return TexFamily::Mono;
    if (StartsWith(pdfFontName, "LMMath")) return TexFamily::Math;
    return TexFamily::None;
}

// Latin Modern first; where it is missing, the standard face closest in shape.
std::vector<std::string> TexQueries(TexFamily family) {
    switch (family) {
    case TexFamily::Serif: return {"Latin Modern Roman", "Times New Roman"};
    case TexFamily::Sans: return {"Latin Modern Sans", "Arial"};
    case TexFamily::Mono: return {"Latin Modern Mono", "Courier New"};
    case TexFamily::Math: return {"Latin Modern Math", "Latin Modern Roman", "Times New Roman"};
    case TexFamily::None: break;
    }
    return {};
}

struct KnownFamily {
    const char* key;  // family part, lower case, blanks removed
    const char* query;
};

// Standard-14 and URW names; fontconfig knows the metric twins of the queries.
const KnownFamily kKnownFamilies[] = {
    {"helvetica", "Helvetica"},       {"helveticaneue", "Helvetica"},  {"arial", "Arial"},
    {"times", "Times"},               {"timesroman", "Times"},         {"timesnewroman", "Times New Roman"},
    {"courier", "Courier"},           {"couriernew", "Courier New"},   {"symbol", "Symbol"},
    {"zapfdingbats", "ZapfDingbats"}, {"dingbats", "ZapfDingbats"},    {"nimbussanl", "Helvetica"},
    {"nimbussans", "Helvetica"},      {"nimbusromno9l", "Times"},      {"nimbusroman", "Times"},
    {"nimbusmonl", "Courier"},        {"nimbusmono", "Courier"},       {"nimbusmonops", "Courier"},
    {"texgyreheros", "Helvetica"},    {"texgyretermes", "Times"},      {"texgyrecursor", "Courier"},
};

// The name's family part: before the first '-' or ','; separators and the
// vendor suffixes MT/PS dropped.
std::string FamilyPart(const std::string& pdfFontName) {
    std::string family = pdfFontName.substr(0, pdfFontName.find_first_of("-,"));
    for (const char* suffix : {"PSMT", "MT", "PS"})
        if (EndsWith(family, suffix) && family.size() > std::strlen(suffix)) {
            family.resize(family.size() - std::strlen(suffix));
            break;
        }
    std::string out;
    for (char c : family)
        if (c != ' ' && c != '_') out += c;
    return out;
}

// The style part's words: "BoldIt" gives "bold", "it"; "MediItal" gives "medi", "ital".
std::vector<std::string> StyleWords(const std::string& style) {
    std::vector<std::string> words;
    std::string word;
    for (char c : style) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (!std::isalpha(u)) {
            if (!word.empty()) words.push_back(Lower(word));
            word.clear();
            continue;
        }
        if (std::isupper(u) && !word.empty() && std::islower(static_cast<unsigned char>(word.back()))) {
            words.push_back(Lower(word));
            word.clear();
        }
        word += c;
    }
    if (!word.empty()) words.push_back(Lower(word));
    return words;
}

bool IsOneOf(const std::string& word, std::initializer_list<const char*> list) {
    for (const char* item : list)
        if (word == item) return true;
    return false;
}

bool Contains(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

}  // namespace

FontNameStyle StyleFromFontName(const std::string& pdfFontName) {
    FontNameStyle style;
    if (const TexShape* shape = TexShapeOf(pdfFontName)) {
        style.bold = shape->bold;
        style.italic = shape->italic;
        return style;
    }
    // Whole words anywhere in the name.
    const std::string lower = Lower(pdfFontName);
    style.bold = Contains(lower, "bold") || Contains(lower, "black") || Contains(lower, "heavy");
    style.italic = Contains(lower, "italic") || Contains(lower, "oblique") || Contains(lower, "slanted") ||
                   Contains(lower, "kursiv");
    if (StartsWith(pdfFontName, "LMRomanDemi") || StartsWith(pdfFontName, "LMSansDemi")) style.bold = true;
    if (StartsWith(pdfFontName, "LMRomanSlant")) style.italic = true;
    // Abbreviated words only in the style part, where they cannot be part of a family name.
    const std::size_t cut = pdfFontName.find_first_of("-,");
    if (cut == std::string::npos) return style;
    for (const std::string& word : StyleWords(pdfFontName.substr(cut + 1))) {
        if (IsOneOf(word, {"medi", "demi", "sb", "bd", "hv", "blk", "xbd"})) style.bold = true;
        if (IsOneOf(word, {"it", "ital", "obl", "ob", "sl", "slant", "inclined"})) style.italic = true;
    }
    return style;
}

std::vector<std::string> FamilyQueries(const std::string& pdfFontName) {
    if (const TexShape* shape = TexShapeOf(pdfFontName)) return TexQueries(shape->family);
    const TexFamily latinModern = LatinModernFamily(pdfFontName);
    if (latinModern != TexFamily::None) return TexQueries(latinModern);
    const std::string family = FamilyPart(pdfFontName);
    if (family.empty()) return {};
    const std::string key = Lower(family);
    for (const KnownFamily& known : kKnownFamilies)
        if (key == known.key) return {known.query};
    return {family};
}

}  // namespace lexaro
