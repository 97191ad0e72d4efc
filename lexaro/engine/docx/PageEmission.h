#pragma once

#include <vector>

#include "text/CharRecord.h"
#include "pictures/PageGraphic.h"
#include "docx/XmlWriter.h"
#include "layout/PageLayout.h"
#include "structure/PageStructure.h"

namespace lexaro {

// Per-page emission context; the job hands a fresh one for every page.
struct EmissionState {
    bool lastPageFlag = false;
    int lastPicturePage = -1;
    int lastBreakPage = -1;
    // The page's links and bookmarks; none when null.
    const PageStructure* structure = nullptr;
};

// A page with neither text nor pictures: an empty paragraph and the page's
// size (points), so the page is kept.
void EmitBlankPage(EmissionState& state, double pageWidth, double pageHeight, XmlWriter& xml);
// Appends the page's paragraphs, runs, section breaks and pictures to xml,
// which stands inside w:body.
void EmitPage(EmissionState& state, int page, std::vector<CharRecord>& records, XmlWriter& xml,
              std::vector<PageGraphic>& pictures);
// EmitPage with the page's layout made already.
void EmitLaidOutPage(EmissionState& state, int page, std::vector<CharRecord>& records, const PageLayout& layout,
                     XmlWriter& xml, std::vector<PageGraphic>& pictures);

}  // namespace lexaro
