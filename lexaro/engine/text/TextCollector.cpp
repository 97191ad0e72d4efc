/*
 * Joins the glyphs of a page into word boxes in device space, where y grows downwards. startPage
 * clears the state and updateFont sets the font that the next glyphs are measured with; addChar
 * then drops a glyph, or closes the open word if the glyph does not continue it, and adds the
 * glyph to the open or a new word. Between beginActualText and endActualText glyphs only mark out
 * a stretch, which goes through addChar once, with the replacement text, when the outermost span
 * ends.
 */
#include "text/TextCollector.h"

#include <GfxFont.h>
#include <GfxState.h>
#include <UTF.h>
#include <goo/GooString.h>

#include <cmath>
#include <cstring>

#include "text/Type3Metrics.h"

namespace lexaro {

void TextCollector::startPage(GfxState* state) {
    wordOpen_ = false;
    word_ = TextWordBox();
    charPos_ = 0;
    tinyCount_ = 0;
    font_ = nullptr;
    fontSize_ = 0;
    type3_ = false;
    lastOverlapped_ = false;
    spanDepth_ = 0;
    spanText_.clear();
    spanBytes_ = 0;
    pageWidth_ = state ? state->getPageWidth() : 0;
    pageHeight_ = state ? state->getPageHeight() : 0;
}

// The open word is left alone here: endsWord compares its font and size with these fields when the
// next glyph comes.
void TextCollector::updateFont(GfxState* state) {
    const GfxFont* font = state->getFont().get();
    font_ = font;
    fontSize_ = state->getTransformedFontSize();
    type3_ = font && font->getType() == fontType3;
    if (type3_) {
        type3Metrics_ = MeasureType3(*font);
        fontSize_ *= type3Metrics_.sizeFactor;
    }
}

void TextCollector::beginWord(GfxState* state, double x, double y) {
    if (wordOpen_) return;
    double m[4];
    state->getFontTransMat(&m[0], &m[1], &m[2], &m[3]);
    const GfxFont* font = state->getFont().get();
    if (font && font->getType() == fontType3) {
        const double* fm = font->getFontMatrix();
        // Type 3 glyphs are drawn through a font matrix of their own, which may flip or turn them,
        // so it is multiplied in before the rotation is read.
        const double m2[4] = {fm[0] * m[0] + fm[1] * m[2], fm[0] * m[1] + fm[1] * m[3],
                              fm[2] * m[0] + fm[3] * m[2], fm[2] * m[1] + fm[3] * m[3]};
        std::memcpy(m, m2, sizeof m);
    }
    int rot;
    // The rotation is the way the word advances: 0 right, 1 down, 2 left, 3 up. Upright text of
    // size 12 has the matrix 12, 0, 0, -12: 0 is less than 144 and m[0] is positive, so it gets 0.
    if (std::fabs(m[1] * m[2]) < std::fabs(m[0] * m[3]))
        rot = (m[0] > 0 || m[3] < 0) ? 0 : 2;
    else
        rot = m[2] > 0 ? 1 : 3;
    const bool vertical = font && font->getWMode() == 1;
    // Vertical writing advances a quarter turn on from its glyphs' own direction, so upright
    // glyphs give 1, down the page.
    if (vertical) rot = (rot + 1) % 4;

    double dx, dy;
    state->transform(x, y, &dx, &dy);
    const double fs = fontSize_;
    const double ascent = (type3_ ? type3Metrics_.ascent : font ? font->getAscent() : kDefaultAscent) * fs;
    const double descent = (type3_ ? type3Metrics_.descent : font ? font->getDescent() : kDefaultDescent) * fs;

    TextWordBox w;
    w.rotation = rot;
    w.verticalWriting = vertical;
    w.font = font_;
    w.fontSize = fontSize_;
    // Only the sides across the line are set here; addGlyph sets those along it. With rotation 0,
    // dy 100, size 12, ascent 0.75 and descent -0.25, yMin is 91, yMax 103 and top 88.
    if (!vertical) {
        switch (rot) {
        case 0: w.top = dy - fs; w.yMin = dy - ascent; w.yMax = dy - descent; w.base = dy; break;
        case 1: w.xMin = dx + descent; w.xMax = dx + ascent; w.base = dx; break;
        case 2: w.top = dy - fs; w.yMin = dy + descent; w.yMax = dy + ascent; w.base = dy; break;
        default: w.xMin = dx - ascent; w.xMax = dx - descent; w.base = dx; break;
        }
        // Equal ascent and descent, such as two zeros, would leave a box with no extent across the
        // line.
        if ((rot == 0 || rot == 2) && w.yMin == w.yMax) {
            w.yMin = dy;
            w.yMax = dy + kFlatWordExtent;
            w.top = dy;
        } else if ((rot == 1 || rot == 3) && w.xMin == w.xMax) {
            w.xMin = dx;
            w.xMax = dx + kFlatWordExtent;
        }
    } else {
        switch (rot) {
        case 0: w.yMin = dy - fs; w.yMax = dy; w.base = dy; break;
        case 1: w.xMin = dx; w.xMax = dx + fs; w.base = dx; break;
        case 2: w.yMin = dy; w.yMax = dy + fs; w.base = dy; break;
        default: w.xMin = dx - fs; w.xMax = dx; w.base = dx; break;
        }
    }
    word_ = w;
    wordOpen_ = true;
}

// Inline, as endsWord: called for every glyph, from addChar only.
inline void TextCollector::addGlyph(double gx, double gy, double gw, double gh) {
    // The first glyph fixes the word's near edge and each one moves the far edge; lastEdge keeps
    // where the latest glyph began, for the overlap test in endsWord.
    TextWordBox& w = word_;
    const bool first = w.glyphCount == 0;
    if (!w.verticalWriting) {
        switch (w.rotation) {
        case 0: if (first) w.xMin = gx; w.lastEdge = gx; w.xMax = gx + gw; break;
        case 1: if (first) w.yMin = gy; w.lastEdge = gy; w.yMax = gy + gh; break;
        case 2: if (first) w.xMax = gx; w.lastEdge = gx; w.xMin = gx + gw; break;
        default: if (first) w.yMax = gy; w.lastEdge = gy; w.yMin = gy + gh; break;
        }
    } else {
        // A vertical glyph takes one font size along the line, whatever its advance, and ends at
        // its origin.
        const double fs = w.fontSize;
        switch (w.rotation) {
        case 0: if (first) w.xMin = gx - fs; w.lastEdge = gx - fs; w.xMax = gx; break;
        case 1: if (first) w.yMin = gy - fs; w.lastEdge = gy - fs; w.yMax = gy; break;
        case 2: if (first) w.xMax = gx + fs; w.lastEdge = gx + fs; w.xMin = gx; break;
        default: if (first) w.yMax = gy + fs; w.lastEdge = gy + fs; w.yMin = gy; break;
        }
    }
    ++w.glyphCount;
}

// Signs are turned for rotations 2 and 3 so that a positive sp is a gap in the direction of the
// word. If the last glyph ran from 44 to 50, one at 53 has sp 3 and delta 9.
inline bool TextCollector::endsWord(double x1, double y1, bool& overlap) const {
    const TextWordBox& w = word_;
    double base, sp, delta;
    switch (w.rotation) {
    case 0: base = y1; sp = x1 - w.xMax; delta = x1 - w.lastEdge; break;
    case 1: base = x1; sp = y1 - w.yMax; delta = y1 - w.lastEdge; break;
    case 2: base = y1; sp = w.xMin - x1; delta = w.lastEdge - x1; break;
    default: base = x1; sp = w.yMin - y1; delta = w.lastEdge - y1; break;
    }
    const double fs = w.fontSize;
    const double baseShift = std::fabs(base - w.base);
    // A glyph almost on top of the last one is a second drawing of it. It starts a new word, and
    // through lastOverlapped_ so does the glyph after it, which keeps the copy apart from the text
    // on both sides.
    overlap = std::fabs(delta) < kOverlapAdvance * fs && baseShift < kOverlapBaseShift * fs;
    return overlap || lastOverlapped_ || sp < -kWordBackStep * fs || sp > kWordGap * fs || baseShift > kWordBaseShift ||
           font_ != w.font || fontSize_ != w.fontSize;
}

bool TextCollector::addChar(GfxState* state, double x, double y, double dx, double dy, CharCode code,
                            int nBytes, const Unicode*, int uLen) {
    // Inside a span only the first start and the latest end are kept. spanBytes_ at 0 means no
    // glyph has come yet, and charPos_ waits until endActualText passes the bytes on.
    if (spanDepth_ > 0) {
        if (spanBytes_ == 0) {
            spanStartX_ = x;
            spanStartY_ = y;
        }
        spanEndX_ = x + dx;
        spanEndY_ = y + dy;
        spanBytes_ += nBytes;
        return false;
    }

    // The advance without character and word spacing.
    double sp = state->getCharSpace();
    if (code == 0x20) sp += state->getWordSpace();
    double spX, spY;
    state->textTransformDelta(sp * state->getHorizScaling(), 0, &spX, &spY);
    dx -= spX;
    dy -= spY;
    double w1, h1, x1, y1;
    state->transformDelta(dx, dy, &w1, &h1);
    state->transform(x, y, &x1, &y1);

    const bool outside = x1 + w1 < 0 || x1 > pageWidth_ || y1 + h1 < 0 || y1 > pageHeight_ || w1 > pageWidth_ ||
                         h1 > pageHeight_;
    bool drop = outside;
    // The first kTinyGlyphLimit tiny glyphs of a page are kept and later ones dropped; both sides
    // must be tiny to count.
    if (!drop && !keepTinyChars_ && std::fabs(w1) < kTinyGlyphSide && std::fabs(h1) < kTinyGlyphSide) drop = ++tinyCount_ > kTinyGlyphLimit;
    if (drop) {
        charPos_ += nBytes;
        return false;
    }

    if (wordOpen_ && word_.glyphCount > 0) {
        bool overlap = false;
        // Tested before the check for missing Unicode, so a glyph without text can still end a
        // word though it adds nothing.
        if (endsWord(x1, y1, overlap)) endWord();
        lastOverlapped_ = overlap;
    } else {
        lastOverlapped_ = false;
    }

    if (uLen == 0) {
        charPos_ += nBytes;
        return false;
    }

    beginWord(state, x, y);
    const int rot = word_.rotation;
    // A glyph that runs against its word is turned round in a new word: with rotation 0, x1 100
    // and w1 -6 become 94 and 6.
    if ((rot == 0 && w1 < 0) || (rot == 1 && h1 < 0) || (rot == 2 && w1 > 0) || (rot == 3 && h1 > 0)) {
        endWord();
        beginWord(state, x + dx, y + dy);
        x1 += w1;
        y1 += h1;
        w1 = -w1;
        h1 = -h1;
    }

    if (uLen > 1) {  // a ligature's characters share its box
        // Three characters on a glyph 18 wide get 6 each, side by side.
        w1 /= uLen;
        h1 /= uLen;
    }
    for (int i = 0; i < uLen; ++i) addGlyph(x1 + i * w1, y1 + i * h1, w1, h1);
    charPos_ += nBytes;
    return true;
}

void TextCollector::beginActualText(const GooString* text) {
    // Spans may nest, but only the outermost one's text counts; inner ones just raise the depth.
    if (spanDepth_++ > 0) return;
    spanText_.clear();
    spanBytes_ = 0;
    if (!text) return;
    Unicode* ucs4 = nullptr;
    const int n = TextStringToUCS4(text->toStr(), &ucs4);
    spanText_.assign(ucs4, ucs4 + (n > 0 ? n : 0));
    gfree(ucs4);
}

bool TextCollector::endActualText(GfxState* state, std::vector<Unicode>& replacement) {
    // The depth must be back at 0 before addChar is called below, or the replacement would be
    // recorded as one more glyph of the span. An end without a beginning is ignored.
    if (spanDepth_ == 0 || --spanDepth_ > 0) return false;
    if (spanBytes_ == 0) return false;
    replacement.swap(spanText_);
    spanText_.clear();
    const int bytes = spanBytes_;
    spanBytes_ = 0;
    if (replacement.empty()) return false;
    // The whole stretch goes in as one glyph: two glyphs from 10 to 15 and 15 to 20 give a start
    // of 10 and an advance of 10, shared evenly by the replacement's characters.
    return addChar(state, spanStartX_, spanStartY_, spanEndX_ - spanStartX_, spanEndY_ - spanStartY_, 0, bytes,
                   replacement.data(), static_cast<int>(replacement.size()));
}

}  // namespace lexaro
