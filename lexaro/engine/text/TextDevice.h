#pragma once

#include <OutputDev.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "text/CharRecord.h"
#include "text/FontMapping.h"
#include "text/TextCollector.h"

class GfxFont;

namespace lexaro {

// Collects the glyphs of a page as CharRecords, in drawing order.
class TextDevice : public OutputDev {
public:
    TextDevice();

    bool upsideDown() override { return true; }
    bool useDrawChar() override { return true; }
    bool useTilingPatternFill() override { return false; }
    bool useShadedFills(int) override { return false; }
    bool useDrawForm() override { return false; }
    bool interpretType3Chars() override { return false; }
    bool needNonText() override { return false; }
    bool needCharCount() override { return true; }

    void startPage(int pageNum, GfxState* state, XRef* xref) override;
    void endPage() override;
    void restoreState(GfxState* state) override;
    void updateFont(GfxState* state) override;
    void drawChar(GfxState* state, double x, double y, double dx, double dy, double originX, double originY,
                  CharCode code, int nBytes, const Unicode* u, int uLen) override;
    void incCharCount(int nChars) override;
    void beginActualText(GfxState* state, const GooString* text) override;
    void endActualText(GfxState* state) override;

    std::vector<CharRecord>& records() { return records_; }
    void clearPage() { records_.clear(); }

    // Keeps every tiny glyph instead of dropping those past the per-page limit.
    void setKeepTinyChars(bool keep) { collector_.setKeepTinyChars(keep); }

private:
    // What a font gives every record drawn with it, worked out once per font.
    struct FontFacts {
        const GfxFont* font = nullptr;
        std::string wordName;
        std::string collection;   // CID character collection, e.g. "Adobe-GB1"
        bool latinFallback = false;  // wordName only stands in for the font's class
        bool bold = false;
        bool italic = false;
        bool known = false;
        // Advance of a space in text space, and how it was found.
        double spaceW = 0, spaceV = 0;
        bool spaceIsByte = false;   // decoded from the single byte " "
        bool spaceFromCid = false;  // decoded from the code 0x0002 of a CID font
        bool vertical = false;
        double sizeFactor = 1;  // a Type 3 font's glyph size over its nominal size
    };

    const FontFacts& factsFor(GfxState* state);
    void refreshFacts(GfxState* state);
    double spaceWidth(GfxState* state, const FontFacts& facts) const;
    // A drawn glyph's start on the baseline (x, y) and advance (dx, dy) in
    // user space, known for drawn glyphs (not for replacement text);
    // wordSpaced: the glyph is a single-byte space, which word spacing widens.
    struct GlyphStep {
        double x = 0, y = 0, dx = 0, dy = 0;
        bool known = false;
        bool wordSpaced = false;
    };
    void addRecord(GfxState* state, const Unicode* u, int uLen, double advanceX, const GlyphStep& step);
    // The transformed font size and the baseline's angle (degrees) change
    // only with the text matrix, the CTM and the font size: worked out once
    // for each run of glyphs that share them.
    struct GlyphTransform {
        double key[9] = {};
        bool known = false;
        double fontSize = 0;
        double angle = 0;
        bool finite = false;  // the text matrix and the CTM hold finite numbers only
    };
    const GlyphTransform& transformFor(GfxState* state);
    void refreshTransform(GfxState* state, const double (&key)[9]);
    const MappedFont& wordFont(const std::string& pdfName, const FontDesign& design);

    TextCollector collector_;
    XRef* xref_ = nullptr;  // the page's, while it is drawn
    std::vector<CharRecord> records_;
    FontFacts facts_;
    GlyphTransform transform_;
    std::unordered_map<std::string, MappedFont> wordNames_;  // key: name and design
};

// Appends the UTF-8 form of the Unicode values; a tab becomes a space and a
// value that is no Unicode scalar becomes U+FFFD.
void AppendGlyphText(std::string& out, const Unicode* u, int uLen);

// A baseline angle in [0, 360) degrees, a multiple of 90 when it lies within
// kRightAngleSnap of one.
double SnapToRightAngle(double degrees);

}  // namespace lexaro
