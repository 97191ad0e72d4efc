#pragma once

#include <functional>

#include "docx/PageEmission.h"
#include "docx/XmlWriter.h"
#include "layout/PageLayout.h"

namespace lexaro {

// twips: the exact height of a paragraph that only carries a break (of a
// column or a section); a column break's also opens the next column.
constexpr int kBreakLineTwips = 20;

// w:pgSz and w:pgMar of a page of this size (points), with no margins.
void WritePageSize(XmlWriter& xml, double width, double height);
// w:cols of a section of two or more Word columns; nothing for one.
void WriteSectionColumns(XmlWriter& xml, const TextSection& section);
// Ends one of the page's sections. The document's last is the body's own
// w:sectPr (continuous when the page has several sections); any other rides
// on a paragraph mark of its own and is continuous after the page's first
// break. setup writes the w:sectPr's children, told whether it is continuous.
void WriteSectionBreak(XmlWriter& xml, EmissionState& state, int page, bool lastSection, bool severalSections,
                       const std::function<void(bool continuous)>& setup);

}  // namespace lexaro
