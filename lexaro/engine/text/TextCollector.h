#pragma once

#include <CharTypes.h>

#include <vector>

#include "text/CollectorTunables.h"
#include "text/Type3Metrics.h"

class GfxFont;
class GfxState;
class GooString;

namespace lexaro {

// The open word of the collector.
struct TextWordBox {
    int rotation = 0;  // 0 left to right, 1 top to bottom, 2 right to left, 3 bottom to top
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    double base = 0;
    double top = 0;  // baseline minus font size (horizontal rotations only)
    double lastEdge = 0;  // starting edge of the last glyph
    int glyphCount = 0;
    const GfxFont* font = nullptr;
    double fontSize = 0;
    bool verticalWriting = false;
    // Right edge of the word's last recorded glyph, 0 while none is recorded.
    double recordedRight = 0;
};

// Decides where words begin and end over a page's glyphs, which fixes each
// glyph's box.
class TextCollector {
public:
    void startPage(GfxState* state);
    void endPage() { endWord(); }
    void updateFont(GfxState* state);
    // Returns true when the glyph was added to the open word.
    bool addChar(GfxState* state, double x, double y, double dx, double dy, CharCode code, int nBytes,
                 const Unicode* u, int uLen);
    void incCharCount(int nChars) { charPos_ += nChars; }
    void beginActualText(const GooString* text);
    // Closes the span and adds its replacement text to the word as one glyph;
    // returns true (with the text in replacement) when it was added.
    bool endActualText(GfxState* state, std::vector<Unicode>& replacement);

    void setKeepTinyChars(bool keep) { keepTinyChars_ = keep; }

    const TextWordBox* word() const { return wordOpen_ ? &word_ : nullptr; }
    TextWordBox* word() { return wordOpen_ ? &word_ : nullptr; }
    double pageWidth() const { return pageWidth_; }
    double pageHeight() const { return pageHeight_; }
    int charPosition() const { return charPos_; }
    double fontSize() const { return fontSize_; }

private:
    void beginWord(GfxState* state, double x, double y);
    void endWord() { wordOpen_ = false; }
    void addGlyph(double gx, double gy, double gw, double gh);
    bool endsWord(double x1, double y1, bool& overlap) const;

    double pageWidth_ = 0, pageHeight_ = 0;
    bool wordOpen_ = false;
    TextWordBox word_;
    int charPos_ = 0;
    const GfxFont* font_ = nullptr;
    double fontSize_ = 0;
    bool type3_ = false;  // the font is a Type 3 font, measured in type3Metrics_
    Type3Metrics type3Metrics_;
    int tinyCount_ = 0;
    bool lastOverlapped_ = false;
    bool keepTinyChars_ = false;

    // Replacement-text (ActualText) span.
    int spanDepth_ = 0;
    std::vector<Unicode> spanText_;
    double spanStartX_ = 0, spanStartY_ = 0, spanEndX_ = 0, spanEndY_ = 0;
    int spanBytes_ = 0;
};

}  // namespace lexaro
