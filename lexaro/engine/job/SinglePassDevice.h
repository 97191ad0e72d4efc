#pragma once

#include <OutputDev.h>

namespace lexaro {

// Lets one interpretation of a page feed two devices: the text device and the
// picture device. Every drawing call goes to both, with these exceptions, so
// that each device sees what it saw when the page was drawn once per device:
// - glyphs: drawChar/beginString/endString to a device that draws characters,
//   drawString (once per string) to one that does not;
// - images read their stream once, so they go to the device that wants
//   non-text content only (the text device ignores them anyway);
// - tiling patterns and shaded fills, whose answer decides whether Poppler
//   falls back to drawing them itself, go to the device that takes them;
// - incCharCount to the device that counts characters.
// The answers to Poppler's questions are the union of both devices' answers.
class SinglePassDevice : public OutputDev {
public:
    SinglePassDevice(OutputDev& text, OutputDev& graphics);

    bool upsideDown() override { return text_.upsideDown(); }
    bool useDrawChar() override { return text_.useDrawChar() || graphics_.useDrawChar(); }
    bool useTilingPatternFill() override { return graphics_.useTilingPatternFill(); }
    bool useShadedFills(int type) override { return graphics_.useShadedFills(type); }
    bool useFillColorStop() override { return graphics_.useFillColorStop(); }
    bool useDrawForm() override { return text_.useDrawForm() || graphics_.useDrawForm(); }
    bool interpretType3Chars() override { return text_.interpretType3Chars() || graphics_.interpretType3Chars(); }
    bool needNonText() override { return text_.needNonText() || graphics_.needNonText(); }
    bool needCharCount() override { return text_.needCharCount() || graphics_.needCharCount(); }
    bool needClipToCropBox() override { return text_.needClipToCropBox() || graphics_.needClipToCropBox(); }

    void setDefaultCTM(const double* ctm) override;
    bool checkPageSlice(Page* page, double hDPI, double vDPI, int rotate, bool useMediaBox, bool crop, int sliceX,
                        int sliceY, int sliceW, int sliceH, bool printing, bool (*abortCheckCbk)(void* data) = nullptr,
                        void* abortCheckCbkData = nullptr,
                        bool (*annotDisplayDecideCbk)(Annot* annot, void* user_data) = nullptr,
                        void* annotDisplayDecideCbkData = nullptr) override;
    void startPage(int pageNum, GfxState* state, XRef* xref) override;
    void endPage() override;

    void saveState(GfxState* state) override;
    void restoreState(GfxState* state) override;
    void updateAll(GfxState* state) override;
    void updateCTM(GfxState* state, double m11, double m12, double m21, double m22, double m31,
                   double m32) override;
    void updateLineDash(GfxState* state) override;
    void updateFlatness(GfxState* state) override;
    void updateLineJoin(GfxState* state) override;
    void updateLineCap(GfxState* state) override;
    void updateMiterLimit(GfxState* state) override;
    void updateLineWidth(GfxState* state) override;
    void updateStrokeAdjust(GfxState* state) override;
    void updateAlphaIsShape(GfxState* state) override;
    void updateTextKnockout(GfxState* state) override;
    void updateFillColorSpace(GfxState* state) override;
    void updateStrokeColorSpace(GfxState* state) override;
    void updateFillColor(GfxState* state) override;
    void updateStrokeColor(GfxState* state) override;
    void updateBlendMode(GfxState* state) override;
    void updateFillOpacity(GfxState* state) override;
    void updateStrokeOpacity(GfxState* state) override;
    void updatePatternOpacity(GfxState* state) override;
    void clearPatternOpacity(GfxState* state) override;
    void updateFillOverprint(GfxState* state) override;
    void updateStrokeOverprint(GfxState* state) override;
    void updateOverprintMode(GfxState* state) override;
    void updateTransfer(GfxState* state) override;
    void updateFillColorStop(GfxState* state, double offset) override;
    void updateFont(GfxState* state) override;
    void updateTextMat(GfxState* state) override;
    void updateCharSpace(GfxState* state) override;
    void updateRender(GfxState* state) override;
    void updateRise(GfxState* state) override;
    void updateWordSpace(GfxState* state) override;
    void updateHorizScaling(GfxState* state) override;
    void updateTextPos(GfxState* state) override;
    void updateTextShift(GfxState* state, double shift) override;
    void saveTextPos(GfxState* state) override;
    void restoreTextPos(GfxState* state) override;

    void stroke(GfxState* state) override;
    void fill(GfxState* state) override;
    void eoFill(GfxState* state) override;
    void clip(GfxState* state) override;
    void eoClip(GfxState* state) override;
    void clipToStrokePath(GfxState* state) override;

    bool tilingPatternFill(GfxState* state, Gfx* gfx, Catalog* cat, GfxTilingPattern* tPat, const double* mat,
                           int x0, int y0, int x1, int y1, double xStep, double yStep) override;
    bool functionShadedFill(GfxState* state, GfxFunctionShading* shading) override;
    bool axialShadedFill(GfxState* state, GfxAxialShading* shading, double tMin, double tMax) override;
    bool axialShadedSupportExtend(GfxState* state, GfxAxialShading* shading) override;
    bool radialShadedFill(GfxState* state, GfxRadialShading* shading, double sMin, double sMax) override;
    bool radialShadedSupportExtend(GfxState* state, GfxRadialShading* shading) override;
    bool gouraudTriangleShadedFill(GfxState* state, GfxGouraudTriangleShading* shading) override;
    bool patchMeshShadedFill(GfxState* state, GfxPatchMeshShading* shading) override;

    void beginStringOp(GfxState* state) override;
    void endStringOp(GfxState* state) override;
    void beginString(GfxState* state, const GooString* s) override;
    void endString(GfxState* state) override;
    void drawChar(GfxState* state, double x, double y, double dx, double dy, double originX, double originY,
                  CharCode code, int nBytes, const Unicode* u, int uLen) override;
    void beginTextObject(GfxState* state) override;
    void endTextObject(GfxState* state) override;
    void incCharCount(int nChars) override;
    void beginActualText(GfxState* state, const GooString* text) override;
    void endActualText(GfxState* state) override;

    void drawImageMask(GfxState* state, Object* ref, Stream* str, int width, int height, bool invert,
                       bool interpolate, bool inlineImg) override;
    void setSoftMaskFromImageMask(GfxState* state, Object* ref, Stream* str, int width, int height, bool invert,
                                  bool inlineImg, double* baseMatrix) override;
    void unsetSoftMaskFromImageMask(GfxState* state, double* baseMatrix) override;
    void drawImage(GfxState* state, Object* ref, Stream* str, int width, int height, GfxImageColorMap* colorMap,
                   bool interpolate, const int* maskColors, bool inlineImg) override;
    void drawMaskedImage(GfxState* state, Object* ref, Stream* str, int width, int height,
                         GfxImageColorMap* colorMap, bool interpolate, Stream* maskStr, int maskWidth,
                         int maskHeight, bool maskInvert, bool maskInterpolate) override;
    void drawSoftMaskedImage(GfxState* state, Object* ref, Stream* str, int width, int height,
                             GfxImageColorMap* colorMap, bool interpolate, Stream* maskStr, int maskWidth,
                             int maskHeight, GfxImageColorMap* maskColorMap, bool maskInterpolate) override;

    void endMarkedContent(GfxState* state) override;
    void beginMarkedContent(const char* name, Dict* properties) override;
    void markPoint(const char* name) override;
    void markPoint(const char* name, Dict* properties) override;
    void type3D0(GfxState* state, double wx, double wy) override;
    void type3D1(GfxState* state, double wx, double wy, double llx, double lly, double urx, double ury) override;

    bool checkTransparencyGroup(GfxState* state, bool knockout) override;
    void beginTransparencyGroup(GfxState* state, const double* bbox, GfxColorSpace* blendingColorSpace,
                                bool isolated, bool knockout, bool forSoftMask) override;
    void endTransparencyGroup(GfxState* state) override;
    void paintTransparencyGroup(GfxState* state, const double* bbox) override;
    void setSoftMask(GfxState* state, const double* bbox, bool alpha, Function* transferFunc,
                     GfxColor* backdropColor) override;
    void clearSoftMask(GfxState* state) override;
    void processLink(AnnotLink* link) override;

private:
    template <typename... Params, typename... Args>
    void both(void (OutputDev::*call)(Params...), Args... args) {
        (text_.*call)(args...);
        (graphics_.*call)(args...);
    }

    OutputDev& text_;
    // The device that takes tiling patterns, shaded fills and images.
    OutputDev& graphics_;
};

}  // namespace lexaro
