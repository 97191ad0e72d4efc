#pragma once

#include <string>
#include <vector>

namespace lexaro {

// What a PDF font's name says about its face, for fonts whose descriptor
// flags are missing or wrong.
struct FontNameStyle {
    bool bold = false;
    bool italic = false;
};

// Weight and slant from the name: style words after the family
// ("-Bold", "-Medi", "-Semibold", "-Demi", "-Oblique", "-Slanted", "-It", ...)
// and the shape codes of TeX's fonts (CMBX10 bold, CMTI10 italic, ...).
FontNameStyle StyleFromFontName(const std::string& pdfFontName);

// The families to ask fontconfig for a PDF font (subset prefix removed), best
// first: the standard-14 and TeX names resolved to the families they stand
// for, other names reduced to their family part. Empty when the name has none.
std::vector<std::string> FamilyQueries(const std::string& pdfFontName);

}  // namespace lexaro
