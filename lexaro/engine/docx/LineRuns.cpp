#include "docx/LineRuns.h"

#include "base/AsciiText.h"
#include "docx/GapSpacing.h"
#include "docx/GlyphRunStyle.h"
#include "docx/StructureEmission.h"

namespace lexaro {

const RunLink* LineRuns::linkOf(const CharRecord& glyph) const {
    if (!spans_ || !links_ || links_->empty()) return nullptr;
    const int link = LinkOfGlyph(*spans_, glyph);
    return link >= 0 ? &(*links_)[static_cast<std::size_t>(link)] : nullptr;
}

void LineRuns::write(const std::vector<CharRecord>& records, const std::vector<std::size_t>& glyphs, bool upright,
                     RunWriter& runs) {
    std::vector<RunStyle>& styles = styles_;
    std::vector<const RunLink*>& links = glyphLinks_;
    // Grown, never shrunk: a shorter line keeps the styles' strings for the next.
    if (styles.size() < glyphs.size()) styles.resize(glyphs.size());
    if (links.size() < glyphs.size()) links.resize(glyphs.size());
    std::vector<char>& copied = copied_;
    copied.assign(glyphs.size(), 0);
    for (std::size_t k = 0; k < glyphs.size(); ++k) {
        const CharRecord& c = records[glyphs[k]];
        copied[k] = k > 0 && SameRunStyleInputs(c, records[glyphs[k - 1]]);
        if (copied[k])
            styles[k] = styles[k - 1];
        else
            SetGlyphRunStyle(styles[k], c);
        links[k] = linkOf(c);
    }
    if (upright)
        compensator_.compensate(records, glyphs, links, styles, compensated_, copied);
    else
        compensated_.assign(glyphs.size(), false);
    GapSpacing gaps;
    int previousSpacing = 0;
    for (std::size_t k = 0; k < glyphs.size(); ++k) {
        const CharRecord& c = records[glyphs[k]];
        RunStyle& style = styles[k];
        if (c.tabBefore) gaps.reset();
        const bool blank = IsAllSpace(c.text);
        if (blank && !compensated_[k]) style.spacingTwips = gaps.place(GlyphSpacingTwips(c), previousSpacing);
        previousSpacing = style.spacingTwips;
        runs.setLink(links[k]);
        // A blank glyph after a gap holds a tab stop like any other: without
        // its tab every later tab lands one stop early.
        runs.add(style, c.text, c.tabBefore);
    }
}

}  // namespace lexaro
