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

// What a glyph writes, as the reader lays it out.
struct LaidGlyph {
    bool writes = false;   // has text
    bool faced = false;    // its font has a face
    int characters = 0;
    double wordTwips = 0;  // its text's advance in the Word font, twentieths of a point
};

// A compensated glyph's style drops the scaling that made up for its rounded size.
LaidGlyph LayGlyph(WordFontMetrics& metrics, const CharRecord& c, RunStyle& style) {
    LaidGlyph g;
    g.writes = !c.text.empty();
    if (!g.writes) return g;
    WordFontMetrics::Face* face = metrics.face(style.font, style.bold, style.italic);
    if (!face) return g;
    const double ems = metrics.advanceEms(face, c.text, g.characters);
    g.faced = ems >= 0;
    if (!g.faced) return g;
    style.scalePercent = GlyphRunStyle(c, false).scalePercent;
    // ems x half-points / 2 x percent / 100 x 20 twips a point
    g.wordTwips = ems * style.halfPoints * style.scalePercent / 10.0;
    return g;
}

bool AfterGap(const CharRecord& before, const CharRecord& c) {
    return std::fabs(c.x - before.x - before.width) > kGapEms * before.fontSize;
}

bool SameRun(const RunStyle& a, const RunStyle& b) {
    RunStyle left = a, right = b;
    left.spacingTwips = right.spacingTwips = 0;
    return left == right;
}

}  // namespace

std::vector<bool> CompensateAdvances(const std::vector<CharRecord>& records, const std::vector<std::size_t>& glyphs,
                                     const std::vector<const RunLink*>& links, std::vector<RunStyle>& styles) {
    const std::size_t n = glyphs.size();
    std::vector<bool> compensated(n, false);
    WordFontMetrics& metrics = WordFontMetrics::forThisThread();
    std::vector<LaidGlyph> laid(n);
    for (std::size_t k = 0; k < n; ++k) laid[k] = LayGlyph(metrics, records[glyphs[k]], styles[k]);

    // The next glyph with text after each glyph (n: none).
    std::vector<std::size_t> next(n, n);
    for (std::size_t k = n, following = n; k-- > 0;) {
        next[k] = following;
        if (laid[k].writes) following = k;
    }

    std::vector<CompensatedGlyph> items;
    std::vector<std::size_t> itemGlyph;
    const auto compensate = [&]() {
        const std::vector<int> spacing = CompensatedSpacing(items, kToleranceTwips);
        for (std::size_t j = 0; j < items.size(); ++j) {
            styles[itemGlyph[j]].spacingTwips = spacing[j];
            compensated[itemGlyph[j]] = true;
        }
        items.clear();
        itemGlyph.clear();
    };
    std::size_t previous = n;  // the last glyph with text
    for (std::size_t k = 0; k < n; ++k) {
        if (!laid[k].writes) continue;
        const CharRecord& c = records[glyphs[k]];
        if (!laid[k].faced) {
            compensate();
            previous = k;
            continue;
        }
        // Before a tab or at the line's end, the glyph's own advance.
        const std::size_t f = next[k];
        const bool last = f == n || records[glyphs[f]].tabBefore;
        const double distance = last ? c.width : records[glyphs[f]].x - c.x;
        CompensatedGlyph item;
        item.characters = laid[k].characters;
        item.wantedTwips = distance * 20 - laid[k].wordTwips;
        const bool blank = IsAllSpace(c.text);
        item.last = last;
        // A letter before a gap with no blank in it starts a run of its own
        // that carries the gap; other letters spread little (the size in
        // twips is halfPoints x 10).
        const bool gapAfter = !last && AfterGap(c, records[glyphs[f]]);
        if (!blank && !gapAfter) item.mostTwips = std::floor(kMostLetterSpacingEms * styles[k].halfPoints * 10);
        item.restart = items.empty() || c.tabBefore;
        item.runStart = previous == n || !SameRun(styles[previous], styles[k]) || links[previous] != links[k];
        item.wordEdge = previous == n || blank != IsAllSpace(records[glyphs[previous]].text) ||
                        AfterGap(records[glyphs[previous]], c) || gapAfter;
        items.push_back(item);
        itemGlyph.push_back(k);
        previous = k;
    }
    compensate();
    return compensated;
}

}  // namespace lexaro
