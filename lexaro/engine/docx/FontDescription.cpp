/*
 * Classifies a font for the document's font table, from the OS/2 table of the face installed for
 * its name or, when no face can be read, from a built-in list of Office faces. DescribeFont
 * resolves the name to a file, ReadFaceFacts opens that file with FreeType, and ReadOs2 fills in
 * the description with the help of the three classifying functions. Those go from the most
 * specific evidence to the vaguest: PANOSE, then the family class, then words in the name. Every
 * read opens and closes its own FreeType library, so calls share no state.
 */
#include "docx/FontDescription.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cctype>
#include <cstdio>

#include "text/FontconfigFamily.h"

namespace lexaro {

namespace {

// OS/2 code page range bits and the Windows character set each stands for.
struct CodePageCharset {
    int bit;
    int charset;
};
// East Asian code pages: GB 2312, Shift JIS, Wansung, Big5, Johab.
const CodePageCharset kEastAsian[] = {{18, 0x86}, {17, 0x80}, {19, 0x81}, {20, 0x88}, {21, 0x82}};
// The rest, in the order a face covering several is named by.
const CodePageCharset kOthers[] = {{0, 0x00},  {1, 0xEE},  {2, 0xCC},  {3, 0xA1}, {4, 0xA2},
                                   {5, 0xB1},  {6, 0xB2},  {7, 0xBA},  {8, 0xA3}, {16, 0xDE}};
constexpr int kSymbolBit = 31;
constexpr int kSymbolCharset = 0x02;

// Family name tags of pan-CJK faces and the character set of their region.
struct RegionTag {
    // The leading blank is part of the tag: it lets " SC" match a separate last word, not a name
    // that merely ends in those letters.
    const char* tag;
    int charset;
};
const RegionTag kRegionTags[] = {{" SC", 0x86}, {" CN", 0x86}, {" JP", 0x80}, {" KR", 0x81},
                                 {" TC", 0x88}, {" HK", 0x88}, {" TW", 0x88}};

// PANOSE family kinds and serif styles (bFamilyType, bSerifStyle).
constexpr int kPanoseLatinText = 2, kPanoseHandWritten = 3, kPanoseDecorative = 4, kPanoseSymbol = 5;
constexpr int kPanoseFirstSans = 11, kPanoseLastSans = 15;  // normal, obtuse, perpendicular sans, flared, rounded
constexpr int kPanoseMonospaced = 9;                         // bProportion
// OS/2 sFamilyClass classes (its high byte).
constexpr int kClassSansSerif = 8, kClassOrnamental = 9, kClassScript = 10, kClassSymbolic = 12;

// bit must be 0 to 31, since a shift by the full width is undefined.
bool HasBit(std::uint32_t bits, int bit) { return (bits >> bit) & 1u; }

// The size test comes first because the subtraction would wrap round for a text shorter than the
// tail.
bool EndsWith(const std::string& text, const char* tail) {
    const std::string t(tail);
    return text.size() >= t.size() && text.compare(text.size() - t.size(), t.size(), t) == 0;
}

// Zero padding keeps the result at 20 digits whatever the bytes: 2 and 11 become "020B".
std::string PanoseHex(const unsigned char panose[10]) {
    std::string hex;
    char digits[3];
    for (int k = 0; k < 10; ++k) {
        std::snprintf(digits, sizeof digits, "%02X", panose[k]);
        hex += digits;
    }
    return hex;
}

// Blanks and case do not tell two family names apart.
std::string FamilyKey(const std::string& name) {
    std::string key;
    for (char c : name)
        if (c != ' ') key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

// Office faces runs may name that have no installed counterpart here, with
// the classification their own OS/2 tables give.
struct KnownFont {
    // DescribeKnownFont compares this name exactly, blanks and case included; altName is not
    // searched.
    const char* name;
    const char* altName;
    const char* panose;  // empty: not known
    int charset;
    const char* family;
    const char* pitch;
};
const KnownFont kKnownFonts[] = {
    {"Calibri", "", "020F0502020204030204", 0x00, "swiss", "variable"},
    {"Cambria", "", "02040503050406030204", 0x00, "roman", "variable"},
    {"Times New Roman", "", "02020603050405020304", 0x00, "roman", "variable"},
    {"Arial", "", "020B0604020202020204", 0x00, "swiss", "variable"},
    {"Courier New", "", "02070309020205020404", 0x00, "modern", "fixed"},
    {"Arial Narrow", "", "020B0606020202030204", 0x00, "swiss", "variable"},
    {"Gill Sans MT", "", "020B0502020104020203", 0x00, "swiss", "variable"},
    {"宋体", "SimSun", "02010600030101010101", 0x86, "auto", "variable"},
    {"黑体", "SimHei", "02010609060101010101", 0x86, "modern", "fixed"},
    {"楷体", "KaiTi", "02010609060101010101", 0x86, "modern", "fixed"},
    {"仿宋", "FangSong", "02010609060101010101", 0x86, "modern", "fixed"},
    {"隶书", "LiSu", "", 0x86, "modern", "fixed"},
    {"幼圆", "YouYuan", "", 0x86, "modern", "fixed"},
    {"方正舒体", "FZShuTi", "", 0x86, "auto", "variable"},
    {"方正姚体", "FZYaoTi", "", 0x86, "auto", "variable"},
    {"华文彩云", "STCaiyun", "", 0x86, "auto", "variable"},
    {"华文新魏", "STXinwei", "", 0x86, "auto", "variable"},
    {"华文中宋", "STZhongsong", "", 0x86, "auto", "variable"},
    {"华文仿宋", "STFangsong", "", 0x86, "auto", "variable"},
    {"华文细黑", "STXihei", "", 0x86, "auto", "variable"},
    {"华文行楷", "STXingkai", "", 0x86, "auto", "variable"},
    {"新細明體", "PMingLiU", "02020500000000000000", 0x88, "roman", "variable"},
    {"ＭＳ 明朝", "MS Mincho", "02020609040205080304", 0x80, "modern", "fixed"},
    {"맑은 고딕", "Malgun Gothic", "020B0503020000020004", 0x81, "swiss", "variable"},
};

// When no entry matches, description stays as the caller passed it, so a fresh one keeps its
// defaults. The signature is not set in either case, as the list holds no code page ranges.
bool DescribeKnownFont(const std::string& name, FontDescription& description) {
    for (const KnownFont& known : kKnownFonts) {
        if (name != known.name) continue;
        description.altName = known.altName;
        description.panose = known.panose;
        description.charset = known.charset;
        description.family = known.family;
        description.pitch = known.pitch;
        return true;
    }
    return false;
}

// Needs facts.family filled in beforehand: the name is the fallback for the family and settles the
// charset of faces with several East Asian code pages.
void ReadOs2(FT_Face face, FaceFacts& facts) {
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const bool fixed = FT_IS_FIXED_WIDTH(face);
    FontDescription& d = facts.description;
    d.pitch = fixed ? "fixed" : "variable";
    // Without the table the pitch is the only evidence left, so a fixed face is modern and the
    // others stay auto.
    if (!os2 || os2->version == 0xFFFF) {  // FreeType's mark of a missing table
        d.family = fixed ? "modern" : "auto";
        return;
    }
    facts.hasOs2 = true;
    facts.fsType = os2->fsType;
    d.panose = PanoseHex(os2->panose);
    // The high byte of sFamilyClass is the class and the low byte a subclass: 0x0805 >> 8 gives 8,
    // sans serif. An auto result for a symbol face is an answer rather than a gap, which is why
    // the name is not tried for those.
    d.family = FamilyClassOf(os2->panose, os2->sFamilyClass >> 8, fixed);
    // Faces that classify themselves nowhere (TeX's, for one) still say
    // what they are in their names.
    if (d.family == "auto" && os2->panose[0] != kPanoseSymbol && (os2->sFamilyClass >> 8) != kClassSymbolic)
        d.family = FamilyClassOfName(facts.family);
    // Version 0 tables end before the code page ranges.
    if (os2->version >= 1) {
        // For a version 0 table this is skipped, leaving hasSignature false and charset 0.
        d.hasSignature = true;
        d.unicodeRanges[0] = static_cast<std::uint32_t>(os2->ulUnicodeRange1);
        d.unicodeRanges[1] = static_cast<std::uint32_t>(os2->ulUnicodeRange2);
        d.unicodeRanges[2] = static_cast<std::uint32_t>(os2->ulUnicodeRange3);
        d.unicodeRanges[3] = static_cast<std::uint32_t>(os2->ulUnicodeRange4);
        d.codePageRanges[0] = static_cast<std::uint32_t>(os2->ulCodePageRange1);
        d.codePageRanges[1] = static_cast<std::uint32_t>(os2->ulCodePageRange2);
        d.charset = CharsetOf(d.codePageRanges[0], facts.family);
    }
}

}  // namespace

// Fixed pitch outranks the serif style, so a monospaced sans is modern, not swiss. The family
// class counts only where PANOSE decides nothing: kind 2 with serif style 11 is swiss at once,
// while kind 0 with class 8 becomes swiss through the second switch.
std::string FamilyClassOf(const unsigned char panose[10], int familyClass, bool fixedPitch) {
    // The fourth PANOSE byte is read as a proportion only for Latin text, because its meaning
    // depends on the kind in the first byte.
    if (fixedPitch || (panose[0] == kPanoseLatinText && panose[3] == kPanoseMonospaced)) return "modern";
    switch (panose[0]) {
    case kPanoseLatinText:
        // Serif style 0 and 1 (any, no fit) say nothing: the family class may.
        if (panose[1] >= kPanoseFirstSans && panose[1] <= kPanoseLastSans) return "swiss";
        // The sans styles have already returned, so what is left from 2 upwards counts as serif.
        if (panose[1] >= 2) return "roman";
        break;
    case kPanoseHandWritten: return "script";
    case kPanoseDecorative: return "decorative";
    case kPanoseSymbol: return "auto";
    default: break;
    }
    if (familyClass >= 1 && familyClass <= 7) return "roman";  // the serif classes
    switch (familyClass) {
    case kClassSansSerif: return "swiss";
    case kClassOrnamental: return "decorative";
    case kClassScript: return "script";
    case kClassSymbolic:
    default: return "auto";
    }
}

// The order of the tests matters because names combine these words: "DejaVu Sans Mono" must reach
// mono before sans, and "Sans Serif" must reach sans before serif.
std::string FamilyClassOfName(const std::string& familyName) {
    std::string lower;
    for (char c : familyName) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto has = [&](const char* word) { return lower.find(word) != std::string::npos; };
    if (has("mono") || has("typewriter")) return "modern";
    if (has("sans")) return "swiss";
    if (has("serif") || has("roman")) return "roman";
    return "auto";
}

// The symbol bit overrides the rest. With bits 17 and 18 set, first is 0x86 because GB 2312 leads
// the list, but the name "Noto Sans CJK JP" ends in " JP" and gives 0x80; without a region tag
// 0x86 stands.
int CharsetOf(std::uint32_t codePageRange1, const std::string& familyName) {
    if (HasBit(codePageRange1, kSymbolBit)) return kSymbolCharset;
    int eastAsian = 0;
    int first = -1;
    for (const CodePageCharset& page : kEastAsian) {
        if (!HasBit(codePageRange1, page.bit)) continue;
        ++eastAsian;
        if (first < 0) first = page.charset;
    }
    // A single East Asian page is unambiguous, so the name is consulted only from two upwards.
    if (eastAsian > 1)
        for (const RegionTag& region : kRegionTags)
            if (EndsWith(familyName, region.tag)) return region.charset;
    // East Asian pages go before the others because such faces usually cover Latin too, and bit 0
    // would otherwise name them 0x00.
    if (first >= 0) return first;
    for (const CodePageCharset& page : kOthers)
        if (HasBit(codePageRange1, page.bit)) return page.charset;
    return 0x00;
}

// On failure the result has read false and default values; index picks the face within a
// collection file.
FaceFacts ReadFaceFacts(const std::string& path, int index) {
    FaceFacts facts;
    FT_Library library = nullptr;
    // An empty path returns before the library is created, so there is nothing to release.
    if (path.empty() || FT_Init_FreeType(&library) != 0) return facts;
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), index, &face) == 0) {
        facts.read = true;
        // Set before ReadOs2, which reads it; FreeType may leave family_name null.
        if (face->family_name) facts.family = face->family_name;
        ReadOs2(face, facts);
        // The OS/2 table belongs to the face, so its values must have been copied by now; the face
        // goes before its library.
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return facts;
}

FontDescription DescribeFont(const std::string& name) {
    const InstalledFace file = InstalledFaceFor(name, false, false);
    FaceFacts facts = ReadFaceFacts(file.path, file.index);
    // A name that is also missing from the built-in list yields the default description.
    if (!facts.read) {
        FontDescription known;
        DescribeKnownFont(name, known);
        return known;
    }
    FontDescription& d = facts.description;
    const std::string family = InstalledFamilyFor(name);
    // Names differing only in blanks or case, such as "DejaVuSans" and "DejaVu Sans", get no
    // altName.
    if (!family.empty() && FamilyKey(family) != FamilyKey(name)) d.altName = family;
    return d;
}

}  // namespace lexaro
