#include "docx/AdvanceEmission.h"

#include <cmath>

#include "base/AsciiText.h"
#include "docx/AdvanceCompensation.h"
#include "docx/GlyphRunStyle.h"
#include "docx/WordFontMetrics.h"

namespace lexaro {

namespace {

// twentieths of a point: how far a word may start from its place so that it
// can share the run of the glyphs before. One point: at half a point, text a
// rounded size leaves a fraction of a twip per character from its width
// changes runs two or three times a line.
constexpr double kToleranceTwips = 20;
// The most spacing a letter takes, in ems of its size: letters spread further
// read as single letters (text extractors break words at a tenth of an em).
constexpr double kMostLetterSpacingEms = 0.05;
// A blank between two glyphs wider than this many ems (or a step back) is a
// gap: the glyph after it starts a word.
constexpr double kGapEms = 0.1;

bool AfterGap(const CharRecord& before, const CharRecord& c) {
    return std::fabs(c.x - before.x - before.width) > kGapEms * before.fontSize;
}

// The most spacing a letter of a size takes (the size in twips is halfPoints
// x 10), kept for the last size asked: a line mostly has one.
class LetterSpacingLimit {
public:
    double twips(int halfPoints) {
        if (!known_ || halfPoints != halfPoints_) {
            twips_ = std::floor(kMostLetterSpacingEms * halfPoints * 10);
            halfPoints_ = halfPoints;
            known_ = true;
        }
        return twips_;
    }

private:
    bool known_ = false;
    int halfPoints_ = 0;
    double twips_ = 0;
};

}  // namespace

void AdvanceCompensator::flush(std::vector<RunStyle>& styles, std::vector<bool>& compensated) {
    if (items_.empty()) return;
    CompensatedSpacing(items_, kToleranceTwips, spacing_);
    for (std::size_t j = 0; j < items_.size(); ++j) {
        styles[itemGlyph_[j]].spacingTwips = spacing_[j];
        compensated[itemGlyph_[j]] = true;
    }
    items_.clear();
    itemGlyph_.clear();
}

void AdvanceCompensator::compensate(const std::vector<CharRecord>& records, const std::vector<std::size_t>& glyphs,
                                    const std::vector<const RunLink*>& links, std::vector<RunStyle>& styles,
                                    std::vector<bool>& compensated) {
    compensate(records, glyphs, links, styles, compensated, std::vector<char>());
}

void AdvanceCompensator::compensate(const std::vector<CharRecord>& records, const std::vector<std::size_t>& glyphs,
                                    const std::vector<const RunLink*>& links, std::vector<RunStyle>& styles,
                                    std::vector<bool>& compensated, const std::vector<char>& copied) {
    const std::size_t n = glyphs.size();
    const auto copiedAt = [&](std::size_t k) { return k < copied.size() && copied[k] != 0; };
    compensated.assign(n, false);
    WordFontMetrics& metrics = WordFontMetrics::forThisThread();
    laid_.assign(n, LaidGlyph());
    WordFontMetrics::Face* lastFace = nullptr;
    std::size_t lastFaceGlyph = n;  // the glyph lastFace was found for
    for (std::size_t k = 0; k < n; ++k) {
        const CharRecord& c = records[glyphs[k]];
        LaidGlyph& g = laid_[k];
        g.writes = !c.text.empty();
        if (!g.writes) continue;
        g.blank = IsAllSpace(c.text);
        RunStyle& style = styles[k];
        WordFontMetrics::Face* face = k > 0 && lastFaceGlyph == k - 1 && copiedAt(k)
                                          ? lastFace
                                          : metrics.face(style.font, style.bold, style.italic);
        lastFace = face;
        lastFaceGlyph = k;
        if (!face) continue;
        const double ems = metrics.advanceEms(face, c.text, g.characters);
        g.faced = ems >= 0;
        if (!g.faced) continue;
        // The spacing, not w:w, makes up for the rounded size.
        if (c.horizScaling > 0 && c.horizScaling != 1)
            style.scalePercent = GlyphScalePercent(c, style.halfPoints, false);
        else
            style.scalePercent = 100;
        // ems x half-points / 2 x percent / 100 x 20 twips a point
        g.wordTwips = ems * style.halfPoints * style.scalePercent / 10.0;
    }

    // The next glyph with text after each glyph (n: none).
    next_.assign(n, n);
    for (std::size_t k = n, following = n; k-- > 0;) {
        next_[k] = following;
        if (laid_[k].writes) following = k;
    }

    items_.clear();
    itemGlyph_.clear();
    LetterSpacingLimit letterLimit;
    std::size_t previous = n;  // the last glyph with text
    for (std::size_t k = 0; k < n; ++k) {
        const LaidGlyph& g = laid_[k];
        if (!g.writes) continue;
        const CharRecord& c = records[glyphs[k]];
        if (!g.faced) {
            flush(styles, compensated);
            previous = k;
            continue;
        }
        // Before a tab or at the line's end, the glyph's own advance and spacing.
        const std::size_t f = next_[k];
        const bool last = f == n || records[glyphs[f]].tabBefore;
        const double distance = last ? c.width + c.charSpacing : records[glyphs[f]].x - c.x;
        CompensatedGlyph item;
        item.characters = g.characters;
        item.wantedTwips = distance * 20 - g.wordTwips;
        item.last = last;
        // A letter before a gap with no blank in it starts a run of its own
        // that carries the gap; other letters spread little.
        const bool gapAfter = !last && AfterGap(c, records[glyphs[f]]);
        if (!g.blank && !gapAfter) item.mostTwips = letterLimit.twips(styles[k].halfPoints);
        item.restart = items_.empty() || c.tabBefore;
        // A copied style after a glyph laid out the same way is equal but for
        // its spacing without comparing.
        const bool sameStyle = previous != n && ((previous + 1 == k && copiedAt(k) && laid_[previous].faced) ||
                                                 styles[previous].sameButSpacing(styles[k]));
        item.runStart = previous == n || !sameStyle || links[previous] != links[k];
        item.wordEdge = previous == n || g.blank != laid_[previous].blank ||
                        AfterGap(records[glyphs[previous]], c) || gapAfter;
        items_.push_back(item);
        itemGlyph_.push_back(k);
        previous = k;
    }
    flush(styles, compensated);
}

}  // namespace lexaro
