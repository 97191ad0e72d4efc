#pragma once

#include <string>
#include <vector>

#include "text/FontClass.h"

namespace lexaro {

// One installed face: its name as the system reports it and its match name.
struct InstalledFont {
    std::string faceName;
    std::string matchName;
};
using InstalledFontTable = std::vector<InstalledFont>;

// The name with style words and separators removed, so that a PDF font name
// and an installed face name can be compared.
std::string MatchName(const std::string& name);

// Fills the installed-font table once, before any conversion (from the
// stored fontconfig answers when they still hold). Later calls do nothing;
// the table is only read afterwards.
void BuildInstalledFontTable();
// The process-wide table (empty until BuildInstalledFontTable ran).
const InstalledFontTable& InstalledFonts();
// Builds a table from fontconfig (family names in enumeration order, plus the
// Office names fontconfig resolves to an installed metric-compatible face).
InstalledFontTable EnumerateInstalledFonts();

// The Word font given to every PDF font when fontconfig lists no face at all.
constexpr char kFallbackFont[] = "Calibri";

// A PDF font's Word name, and whether it only stands in for the font's class.
struct MappedFont {
    std::string name;
    bool byClass = false;  // no face of the font's own: the Office face of its class, or kFallbackFont
};

// The Word font name for a PDF font name (subset prefix already removed):
// an installed face of the same name, a Chinese face the name stands for, or
// the family fontconfig finds for it (the Office face where that family is
// its metric twin); when none, the Office face of the font's class
// (ClassFallbackFace), or kFallbackFont when the table is empty. Never empty.
MappedFont MapFont(const std::string& pdfFontName, const FontDesign& design, const InstalledFontTable& table);
MappedFont MapFont(const std::string& pdfFontName, const FontDesign& design);
// The same for a font of which only the name is known.
std::string MapFontName(const std::string& pdfFontName);
std::string MapFontName(const std::string& pdfFontName, const InstalledFontTable& table);

// A CJK face for a CJK character whose font mapped to the Latin fallback
// (a Latin face would make the reader substitute one at random); empty for
// other characters. collection is the CID font's character collection, such
// as "Adobe-Japan1", or empty.
std::string CjkFallbackFace(unsigned int codePoint, const std::string& collection);

}  // namespace lexaro
