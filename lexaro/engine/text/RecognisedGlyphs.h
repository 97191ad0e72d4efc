#pragma once

#include <vector>

#include "text/CharRecord.h"
#include "text/RecognisedPage.h"

namespace lexaro {

// The Word faces recognised words are written in, by their shape.
constexpr char kRecognisedSerifFace[] = "Times New Roman";
constexpr char kRecognisedSansFace[] = "Arial";

// Turns what the recogniser read into glyph records of the page, as the text
// device makes them for drawn text. sourceToPage maps the pixels of the
// picture the recogniser was given to points of the page. Each line keeps
// the direction of the page's quarter turn nearest its own (a skewed scan's
// lines come out level), centred where the scan shows it; words are parted
// by space records.
std::vector<CharRecord> RecognisedGlyphs(const RecognisedPage& page, const AffineMap& sourceToPage,
                                         double pageWidth, double pageHeight);

// The font size of a recognised line: from its x-height and cap height in
// points, rounded; 0 when it has neither.
double RecognisedFontSize(double xHeight, double capHeight);

// An area of the upright picture in the pixels of the picture the
// recogniser was given (the box around it, when skewed or turned).
PixelBox SourceArea(const RecognisedPage& page, const PixelBox& upright);

// Each line's area in the pixels of the picture the recogniser was given.
std::vector<PixelBox> RecognisedLineAreas(const RecognisedPage& page);

}  // namespace lexaro
