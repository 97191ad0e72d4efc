#pragma once

#include <cstddef>
#include <vector>

#include "docx/RunStyle.h"
#include "docx/XmlWriter.h"
#include "text/CharRecord.h"

namespace lexaro {

// True when every one of the glyphs is hidden text (render mode 3 or 7, as a
// scanner's recognised layer is drawn), and there is at least one.
bool AllHidden(const std::vector<CharRecord>& records, const std::vector<std::size_t>& glyphs);

// Readers hide a paragraph whose text is all hidden together with what is
// anchored in it (the page's scan) and close up its height: a run of one
// visible space, in style, keeps the paragraph and its anchors.
void WriteVisibleSpace(XmlWriter& xml, const RunStyle& style);

}  // namespace lexaro
