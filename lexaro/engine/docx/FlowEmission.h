#pragma once

#include <vector>

#include "docx/FlowDocument.h"
#include "docx/PageEmission.h"
#include "docx/XmlWriter.h"
#include "pictures/PageGraphic.h"
#include "text/CharRecord.h"

namespace lexaro {

// The editable layout: appends the page as paragraphs that wrap in the
// reader (one per block of lines, layout/BlockDetection), headings with
// heading styles, list items with Word numbering, then the page's break.
// Pictures and rotated text are anchored as in the exact layout, which also
// writes pages without upright text.
void EmitFlowPage(EmissionState& state, FlowDocument& document, int page, std::vector<CharRecord>& records,
                  XmlWriter& xml, std::vector<PageGraphic>& pictures);

}  // namespace lexaro
