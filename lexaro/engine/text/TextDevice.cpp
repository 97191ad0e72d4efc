#include "text/TextDevice.h"

#include <GfxFont.h>
#include <GfxState.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>

#include "text/CidWidths.h"
#include "text/CjkFonts.h"
#include "text/FontMapping.h"
#include "text/PdfFontName.h"
#include "text/Type3Metrics.h"
#include "base/ColourByte.h"
#include "base/Utf8.h"
#include "base/VectorLength.h"

namespace lexaro {

void AppendGlyphText(std::string& out, const Unicode* u, int uLen) {
    for (int i = 0; i < uLen; ++i) {
        // Most glyphs are one ASCII character: no call for them.
        if (u[i] < 0x80)
            out += u[i] == 9 ? ' ' : static_cast<char>(u[i]);
        else
            AppendUtf8(out, u[i]);
    }
}

namespace {

// Room for the glyphs of a dense page (a two-column page of small type holds
// about 5 000), so that the records are not moved while the vector grows: a
// move faults in the larger block on top of the smaller one. Room no glyph
// uses is not touched; but the block is freed before the package is zipped,
// and the zip's buffers fault in what they get of its untouched part, so it
// is not made larger than that.
constexpr std::size_t kRecordsReserved = 8192;

bool SameBits(const double (&a)[9], const double (&b)[9]) {
    std::uint64_t x[9], y[9];
    std::memcpy(x, a, sizeof x);
    std::memcpy(y, b, sizeof y);
    std::uint64_t differ = 0;
    for (int i = 0; i < 9; ++i) differ |= x[i] ^ y[i];
    return differ == 0;
}

// The design flags of a font, and for a simple font the advance most of its
// printable glyphs share when that makes it fixed-pitch.
FontDesign DesignOf(const GfxFont& font) {
    FontDesign design;
    design.serif = font.isSerif();
    design.fixedPitch = font.isFixedWidth();
    if (font.isCIDFont()) return design;
    const auto& simple = static_cast<const Gfx8BitFont&>(font);
    std::map<double, int> advances;
    int drawn = 0;
    for (int code = 33; code < 127; ++code) {
        const double w = simple.getWidth(static_cast<unsigned char>(code));
        if (w <= 0) continue;
        ++advances[w];
        ++drawn;
    }
    if (drawn == 0) return design;
    const auto common = std::max_element(advances.begin(), advances.end(),
                                         [](const auto& a, const auto& b) { return a.second < b.second; });
    if (common->second >= kFixedPitchShare * drawn) design.fixedPitch = true;
    if (design.fixedPitch) design.pitchEms = common->first;
    return design;
}

}  // namespace

double SnapToRightAngle(double degrees) {
    const double nearest = std::round(degrees / 90) * 90;
    if (std::fabs(degrees - nearest) < kRightAngleSnap) degrees = nearest;
    if (degrees >= 360) degrees -= 360;
    return degrees == 0 ? 0 : degrees;  // no negative zero
}

TextDevice::TextDevice() { records_.reserve(kRecordsReserved); }

void TextDevice::startPage(int, GfxState* state, XRef* xref) {
    xref_ = xref;
    collector_.startPage(state);
    facts_ = FontFacts();
}

void TextDevice::endPage() { collector_.endPage(); }

void TextDevice::restoreState(GfxState* state) { updateFont(state); }

void TextDevice::updateFont(GfxState* state) { collector_.updateFont(state); }

void TextDevice::incCharCount(int nChars) { collector_.incCharCount(nChars); }

void TextDevice::beginActualText(GfxState*, const GooString* text) { collector_.beginActualText(text); }

void TextDevice::endActualText(GfxState* state) {
    std::vector<Unicode> replacement;
    if (collector_.endActualText(state, replacement)) {
        const TextWordBox* word = collector_.word();
        addRecord(state, replacement.data(), static_cast<int>(replacement.size()),
                  word ? word->xMax - word->xMin : 0, GlyphStep());
    }
}

void TextDevice::drawChar(GfxState* state, double x, double y, double dx, double dy, double originX,
                             double originY, CharCode code, int nBytes, const Unicode* u, int uLen) {
    // dx is the advance through the text matrix, before any CTM.
    const double advanceX = dx;
    if (collector_.addChar(state, x - originX, y - originY, dx, dy, code, nBytes, u, uLen)) {
        GlyphStep step;
        step.x = x - originX;
        step.y = y - originY;
        step.dx = dx;
        step.dy = dy;
        step.known = true;
        step.wordSpaced = nBytes == 1 && code == 0x20;
        addRecord(state, u, uLen, advanceX, step);
    }
}

const MappedFont& TextDevice::wordFont(const std::string& pdfName, const FontDesign& design) {
    // Fonts of one name mostly share their design; the design is in the key
    // for those that do not (a name standing for several subsets).
    std::string key = pdfName;
    key += design.serif ? "\x01s" : "\x01-";
    key += design.fixedPitch ? "f" : "-";
    key += std::to_string(design.pitchEms);
    auto found = wordNames_.find(key);
    if (found == wordNames_.end()) found = wordNames_.emplace(key, MapFont(pdfName, design)).first;
    return found->second;
}

void TextDevice::refreshFacts(GfxState* state) {
    const GfxFont* font = state->getFont().get();
    FontFacts facts;
    facts.font = font;
    facts.known = true;
    std::string name;
    if (font) {
        if (font->getName()) name = *font->getName();
        const auto plus = name.rfind('+');
        if (plus != std::string::npos) name.erase(0, plus + 1);
        facts.bold = (font->getFlags() & fontBold) != 0;
        facts.italic = (font->getFlags() & fontItalic) != 0;

        // The space of the font that draws the glyph (the resource
        // dictionary's first simple font may be a different face).
        CharCode code;
        const Unicode* u = nullptr;
        int uLen = 0;
        double w = 0, v = 0, ox, oy;
        facts.vertical = font->getWMode() == 1;
        if (!font->isCIDFont()) {
            const int n = font->getNextChar(" ", 1, &code, &u, &uLen, &w, &v, &ox, &oy);
            facts.spaceIsByte = n == 1;
        } else {
            font->getNextChar("\0\2", 2, &code, &u, &uLen, &w, &v, &ox, &oy);
            facts.spaceFromCid = true;
            // Without a width of its own CID 2 has the default width, often a
            // whole em: half a typical glyph of the font stands in.
            if (!facts.vertical) TypicalWidthWithoutCid2(xref_, *font, w);
        }
        facts.spaceW = w;
        facts.spaceV = v;
        if (font->getType() == fontType3) facts.sizeFactor = MeasureType3(*font).sizeFactor;
    }
    const FontNameStyle named = StyleFromFontName(name);
    facts.bold = facts.bold || named.bold;
    facts.italic = facts.italic || named.italic;
    const MappedFont& mapped = wordFont(name, font ? DesignOf(*font) : FontDesign());
    facts.wordName = mapped.name;
    facts.latinFallback = mapped.byClass;
    if (font && font->isCIDFont()) {
        if (const GooString* collection = static_cast<const GfxCIDFont*>(font)->getCollection())
            facts.collection = collection->toStr();
    }
    facts_ = std::move(facts);
}

double TextDevice::spaceWidth(GfxState* state, const FontFacts& facts) const {
    if (!facts.font) return 0;
    const double fs = state->getFontSize();
    double a, b;
    if (facts.vertical) {
        a = fs * facts.spaceW;
        b = fs * facts.spaceV + state->getCharSpace() + (facts.spaceIsByte ? state->getWordSpace() : 0);
    } else {
        a = (fs * facts.spaceW + state->getCharSpace()) * state->getHorizScaling();
        b = fs * facts.spaceV;
    }
    if (a < 0) a = 0;
    const double* tm = state->getTextMat();
    double width;
    if (facts.vertical) {
        width = (b * tm[2] + a * tm[0]) * state->getCTM()[0];
    } else {
        // Along the baseline, whatever its angle: across it a turned line's
        // space is about nothing, and every gap would become a space.
        const double* ctm = state->getCTM();
        const double tx = a * tm[0] + b * tm[2], ty = a * tm[1] + b * tm[3];
        const double dx = tx * ctm[0] + ty * ctm[2], dy = tx * ctm[1] + ty * ctm[3];
        const double ux = tm[0] * ctm[0] + tm[1] * ctm[2], uy = tm[0] * ctm[1] + tm[1] * ctm[3];
        if (uy == 0) {
            width = ux < 0 ? -dx : dx;
        } else {
            const double length = VectorLength(ux, uy);
            width = (dx * ux + dy * uy) / length;
        }
    }
    if (facts.spaceFromCid) width /= 2;
    return width;
}

namespace {

// A length along the text's baseline, in text space, as points on the page.
double TextSpaceToPoints(GfxState* state, double length, bool finiteMatrices) {
    // No spacing, the common case: through finite matrices the transforms
    // below give +0 for it too.
    if (length == 0 && finiteMatrices) return 0;
    double tx, ty, dx, dy;
    state->textTransformDelta(length, 0, &tx, &ty);
    state->transformDelta(tx, ty, &dx, &dy);
    const double points = VectorLength(dx, dy);
    return length < 0 ? -points : points;
}

}  // namespace

// Defined before addRecord, which they serve per glyph, so that the common
// case (the same font, the same transforms as the glyph before) is inline.
const TextDevice::GlyphTransform& TextDevice::transformFor(GfxState* state) {
    const double* tm = state->getTextMat();
    const double* ctm = state->getCTM();
    const double key[9] = {tm[0], tm[1], tm[2], tm[3], ctm[0], ctm[1], ctm[2], ctm[3], state->getFontSize()};
    // Bit for bit, so the cached values are exactly what the same inputs give
    // (compared inline: a library memcmp per glyph cost more than it saved).
    if (!transform_.known || !SameBits(key, transform_.key)) refreshTransform(state, key);
    return transform_;
}

const TextDevice::FontFacts& TextDevice::factsFor(GfxState* state) {
    if (!facts_.known || facts_.font != state->getFont().get()) refreshFacts(state);
    return facts_;
}

void TextDevice::addRecord(GfxState* state, const Unicode* u, int uLen, double advanceX, const GlyphStep& step) {
    TextWordBox* word = collector_.word();
    if (!word) return;
    records_.emplace_back();
    CharRecord& r = records_.back();
    AppendGlyphText(r.text, u, uLen);

    r.baseline = word->base;
    r.yMin = word->yMin;
    r.yMax = word->yMax;
    r.top = word->top != 0 ? word->top : word->yMin;

    r.width = word->recordedRight != 0 ? word->xMax - word->recordedRight : word->xMax - word->xMin;
    if (r.width == 0) r.width = advanceX;
    r.x = word->xMax - r.width;
    word->recordedRight = word->xMax;

    const GlyphTransform& transform = transformFor(state);
    const FontFacts& facts = factsFor(state);
    r.pageWidth = collector_.pageWidth();
    r.pageHeight = collector_.pageHeight();
    r.fontSize = transform.fontSize * facts.sizeFactor;
    const double spacing = state->getCharSpace() + (step.wordSpaced ? state->getWordSpace() : 0);
    r.charSpacing = TextSpaceToPoints(state, spacing * state->getHorizScaling(), transform.finite);
    r.horizScaling = state->getHorizScaling();
    r.invisible = state->getRender() == 3 || state->getRender() == 7;
    if (step.known) {
        state->transform(step.x, step.y, &r.originX, &r.originY);
        double ax, ay;
        state->transformDelta(step.dx, step.dy, &ax, &ay);
        r.advance = VectorLength(ax, ay);
    } else {
        r.originX = r.x;
        r.originY = r.baseline;
        r.advance = r.width;
    }

    r.bold = facts.bold;
    r.italic = facts.italic;
    r.fontName = facts.wordName;
    if (uLen > 0) NoteCjkLetter(u[0]);
    if (facts.latinFallback && uLen > 0) {
        const std::string cjk = CjkFallbackFace(u[0], facts.collection);
        if (!cjk.empty()) r.fontName = cjk;
    }

    GfxRGB rgb;
    state->getFillRGB(&rgb);
    r.red = ColourByte(rgb.r);
    r.green = ColourByte(rgb.g);
    r.blue = ColourByte(rgb.b);

    const double sw = spaceWidth(state, facts);
    r.angle = transform.angle;
    // A turned glyph's box width lies across its line; its advance lies along it.
    r.spaceWidth = sw >= kMinSpaceWidth ? sw : r.angle == 0 ? r.width : r.advance;
}

void TextDevice::refreshTransform(GfxState* state, const double (&key)[9]) {
    const double* tm = state->getTextMat();
    const double* ctm = state->getCTM();
    std::memcpy(transform_.key, key, sizeof key);
    transform_.known = true;
    transform_.fontSize = state->getTransformedFontSize();
    transform_.finite = true;
    for (int i = 0; i < 8; ++i) transform_.finite = transform_.finite && std::isfinite(key[i]);
    const float m0 = static_cast<float>(tm[0] * ctm[0] + tm[1] * ctm[2]);
    const float m1 = static_cast<float>(tm[0] * ctm[1] + tm[1] * ctm[3]);
    float angle = std::atan2(m1, m0) * (180.0f / static_cast<float>(M_PI));
    if (angle < 0) angle += 360;
    if (angle >= 360) angle -= 360;
    transform_.angle = SnapToRightAngle(angle);
}

}  // namespace lexaro
