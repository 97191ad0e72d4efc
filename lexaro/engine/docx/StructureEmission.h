#pragma once

#include <vector>

#include "layout/PageLayout.h"
#include "structure/PageStructure.h"
#include "text/CharRecord.h"

namespace lexaro {

// For each line of the layout, the page's bookmarks it holds: each bookmark
// goes to the highest line whose bottom lies at or below the bookmark's top
// (the first line of the page for a bookmark without a top, the lowest line
// when every line lies above it).
std::vector<std::vector<const PageAnchor*>> AnchorsByLine(const PageLayout& layout,
                                                           const std::vector<PageAnchor>& anchors);

// The shallowest outline level among the bookmarks, -1 when none has one.
int OutlineLevelOf(const std::vector<const PageAnchor*>& anchors);

// The index of the first link whose rectangle holds the glyph's centre, -1 when none.
int LinkOfGlyph(const std::vector<LinkSpan>& links, const CharRecord& glyph);

}  // namespace lexaro
