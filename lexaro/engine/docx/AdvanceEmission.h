#pragma once

#include <cstddef>
#include <vector>

#include "docx/RunStyle.h"
#include "docx/RunWriter.h"
#include "text/CharRecord.h"

namespace lexaro {

// Sets the spacing of a line's glyphs from the Word font's advances, so that
// each run ends where the PDF's next glyph starts: styles[k] and links[k]
// belong to records[glyphs[k]], left to right on an upright line. Glyphs
// whose font has no installed face keep their spacing; the result marks the
// glyphs whose spacing was set.
std::vector<bool> CompensateAdvances(const std::vector<CharRecord>& records, const std::vector<std::size_t>& glyphs,
                                     const std::vector<const RunLink*>& links, std::vector<RunStyle>& styles);

}  // namespace lexaro
