#pragma once

#include <cstddef>
#include <vector>

#include "docx/AdvanceEmission.h"
#include "docx/RunStyle.h"
#include "docx/RunWriter.h"
#include "structure/PageStructure.h"
#include "text/CharRecord.h"

namespace lexaro {

// Turns a line's glyphs into runs: each glyph's style (docx/GlyphRunStyle),
// its link, the spacing that makes upright runs end where the PDF's next
// glyph starts (docx/AdvanceEmission) and gap spaces' spacing. Both layouts
// write their lines through it; its buffers serve line after line.
class LineRuns {
public:
    // The page's link rectangles and their targets in the run writer's terms,
    // one per rectangle; no links when spans is null.
    void setLinks(const std::vector<LinkSpan>* spans, const std::vector<RunLink>* links) {
        spans_ = spans;
        links_ = links;
    }

    // Adds the glyphs' runs to runs, without flushing it.
    void write(const std::vector<CharRecord>& records, const std::vector<std::size_t>& glyphs, bool upright,
               RunWriter& runs);

private:
    const RunLink* linkOf(const CharRecord& glyph) const;

    const std::vector<LinkSpan>* spans_ = nullptr;
    const std::vector<RunLink>* links_ = nullptr;
    std::vector<RunStyle> styles_;
    std::vector<const RunLink*> glyphLinks_;
    std::vector<bool> compensated_;
    std::vector<char> copied_;  // a glyph's style is the one before's
    AdvanceCompensator compensator_;
};

}  // namespace lexaro
