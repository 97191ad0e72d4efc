#pragma once

#include "docx/XmlWriter.h"
#include "layout/PageLayout.h"

namespace lexaro {

// w:pgSz and w:pgMar of a page of this size (points), with no margins.
void WritePageSize(XmlWriter& xml, double width, double height);
// w:cols of a section of two or more Word columns; nothing for one.
void WriteSectionColumns(XmlWriter& xml, const TextSection& section);

}  // namespace lexaro
