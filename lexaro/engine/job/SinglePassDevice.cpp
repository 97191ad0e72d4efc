#include "job/SinglePassDevice.h"

namespace lexaro {

SinglePassDevice::SinglePassDevice(OutputDev& text, OutputDev& graphics) : text_(text), graphics_(graphics) {}

void SinglePassDevice::saveState(GfxState* state) { both(&OutputDev::saveState, state); }
void SinglePassDevice::restoreState(GfxState* state) { both(&OutputDev::restoreState, state); }
void SinglePassDevice::updateAll(GfxState* state) { both(&OutputDev::updateAll, state); }
void SinglePassDevice::updateLineDash(GfxState* state) { both(&OutputDev::updateLineDash, state); }
void SinglePassDevice::updateFlatness(GfxState* state) { both(&OutputDev::updateFlatness, state); }
void SinglePassDevice::updateLineJoin(GfxState* state) { both(&OutputDev::updateLineJoin, state); }
void SinglePassDevice::updateLineCap(GfxState* state) { both(&OutputDev::updateLineCap, state); }
void SinglePassDevice::updateMiterLimit(GfxState* state) { both(&OutputDev::updateMiterLimit, state); }
void SinglePassDevice::updateLineWidth(GfxState* state) { both(&OutputDev::updateLineWidth, state); }
void SinglePassDevice::updateStrokeAdjust(GfxState* state) { both(&OutputDev::updateStrokeAdjust, state); }
void SinglePassDevice::updateAlphaIsShape(GfxState* state) { both(&OutputDev::updateAlphaIsShape, state); }
void SinglePassDevice::updateTextKnockout(GfxState* state) { both(&OutputDev::updateTextKnockout, state); }
void SinglePassDevice::updateFillColorSpace(GfxState* state) { both(&OutputDev::updateFillColorSpace, state); }
void SinglePassDevice::updateStrokeColorSpace(GfxState* state) { both(&OutputDev::updateStrokeColorSpace, state); }
void SinglePassDevice::updateFillColor(GfxState* state) { both(&OutputDev::updateFillColor, state); }
void SinglePassDevice::updateStrokeColor(GfxState* state) { both(&OutputDev::updateStrokeColor, state); }
void SinglePassDevice::updateBlendMode(GfxState* state) { both(&OutputDev::updateBlendMode, state); }
void SinglePassDevice::updateFillOpacity(GfxState* state) { both(&OutputDev::updateFillOpacity, state); }
void SinglePassDevice::updateStrokeOpacity(GfxState* state) { both(&OutputDev::updateStrokeOpacity, state); }
void SinglePassDevice::updatePatternOpacity(GfxState* state) { both(&OutputDev::updatePatternOpacity, state); }
void SinglePassDevice::clearPatternOpacity(GfxState* state) { both(&OutputDev::clearPatternOpacity, state); }
void SinglePassDevice::updateFillOverprint(GfxState* state) { both(&OutputDev::updateFillOverprint, state); }
void SinglePassDevice::updateStrokeOverprint(GfxState* state) { both(&OutputDev::updateStrokeOverprint, state); }
void SinglePassDevice::updateOverprintMode(GfxState* state) { both(&OutputDev::updateOverprintMode, state); }
void SinglePassDevice::updateTransfer(GfxState* state) { both(&OutputDev::updateTransfer, state); }
void SinglePassDevice::updateFont(GfxState* state) { both(&OutputDev::updateFont, state); }
void SinglePassDevice::updateTextMat(GfxState* state) { both(&OutputDev::updateTextMat, state); }
void SinglePassDevice::updateCharSpace(GfxState* state) { both(&OutputDev::updateCharSpace, state); }
void SinglePassDevice::updateRender(GfxState* state) { both(&OutputDev::updateRender, state); }
void SinglePassDevice::updateRise(GfxState* state) { both(&OutputDev::updateRise, state); }
void SinglePassDevice::updateWordSpace(GfxState* state) { both(&OutputDev::updateWordSpace, state); }
void SinglePassDevice::updateHorizScaling(GfxState* state) { both(&OutputDev::updateHorizScaling, state); }
void SinglePassDevice::updateTextPos(GfxState* state) { both(&OutputDev::updateTextPos, state); }
void SinglePassDevice::saveTextPos(GfxState* state) { both(&OutputDev::saveTextPos, state); }
void SinglePassDevice::restoreTextPos(GfxState* state) { both(&OutputDev::restoreTextPos, state); }
void SinglePassDevice::stroke(GfxState* state) { both(&OutputDev::stroke, state); }
void SinglePassDevice::fill(GfxState* state) { both(&OutputDev::fill, state); }
void SinglePassDevice::eoFill(GfxState* state) { both(&OutputDev::eoFill, state); }
void SinglePassDevice::clip(GfxState* state) { both(&OutputDev::clip, state); }
void SinglePassDevice::eoClip(GfxState* state) { both(&OutputDev::eoClip, state); }
void SinglePassDevice::clipToStrokePath(GfxState* state) { both(&OutputDev::clipToStrokePath, state); }
void SinglePassDevice::beginStringOp(GfxState* state) { both(&OutputDev::beginStringOp, state); }
void SinglePassDevice::endStringOp(GfxState* state) { both(&OutputDev::endStringOp, state); }
void SinglePassDevice::beginTextObject(GfxState* state) { both(&OutputDev::beginTextObject, state); }
void SinglePassDevice::endTextObject(GfxState* state) { both(&OutputDev::endTextObject, state); }
void SinglePassDevice::endActualText(GfxState* state) { both(&OutputDev::endActualText, state); }
void SinglePassDevice::endMarkedContent(GfxState* state) { both(&OutputDev::endMarkedContent, state); }
void SinglePassDevice::endTransparencyGroup(GfxState* state) { both(&OutputDev::endTransparencyGroup, state); }
void SinglePassDevice::clearSoftMask(GfxState* state) { both(&OutputDev::clearSoftMask, state); }


void SinglePassDevice::setDefaultCTM(const double* ctm) {
    OutputDev::setDefaultCTM(ctm);
    both(&OutputDev::setDefaultCTM, ctm);
}

bool SinglePassDevice::checkPageSlice(Page* page, double hDPI, double vDPI, int rotate, bool useMediaBox, bool crop,
                                      int sliceX, int sliceY, int sliceW, int sliceH, bool printing,
                                      bool (*abortCheckCbk)(void*), void* abortCheckCbkData,
                                      bool (*annotDisplayDecideCbk)(Annot*, void*), void* annotDisplayDecideCbkData) {
    // Either device drawing the page slice its own way would skip the pass
    // for the other one, so both must agree to let the interpreter draw it.
    const bool text = text_.checkPageSlice(page, hDPI, vDPI, rotate, useMediaBox, crop, sliceX, sliceY, sliceW, sliceH,
                                           printing, abortCheckCbk, abortCheckCbkData, annotDisplayDecideCbk,
                                           annotDisplayDecideCbkData);
    const bool graphics = graphics_.checkPageSlice(page, hDPI, vDPI, rotate, useMediaBox, crop, sliceX, sliceY, sliceW,
                                                   sliceH, printing, abortCheckCbk, abortCheckCbkData,
                                                   annotDisplayDecideCbk, annotDisplayDecideCbkData);
    return text && graphics;
}

void SinglePassDevice::startPage(int pageNum, GfxState* state, XRef* xref) {
    both(&OutputDev::startPage, pageNum, state, xref);
}

void SinglePassDevice::endPage() { both(&OutputDev::endPage); }

void SinglePassDevice::updateCTM(GfxState* state, double m11, double m12, double m21, double m22, double m31,
                                 double m32) {
    both(&OutputDev::updateCTM, state, m11, m12, m21, m22, m31, m32);
}

void SinglePassDevice::updateFillColorStop(GfxState* state, double offset) {
    both(&OutputDev::updateFillColorStop, state, offset);
}

void SinglePassDevice::updateTextShift(GfxState* state, double shift) {
    both(&OutputDev::updateTextShift, state, shift);
}

// ---- Patterns and shadings: the picture device decides -------------------

bool SinglePassDevice::tilingPatternFill(GfxState* state, Gfx* gfx, Catalog* cat, GfxTilingPattern* tPat,
                                         const double* mat, int x0, int y0, int x1, int y1, double xStep,
                                         double yStep) {
    return graphics_.tilingPatternFill(state, gfx, cat, tPat, mat, x0, y0, x1, y1, xStep, yStep);
}

bool SinglePassDevice::functionShadedFill(GfxState* state, GfxFunctionShading* shading) {
    return graphics_.functionShadedFill(state, shading);
}

bool SinglePassDevice::axialShadedFill(GfxState* state, GfxAxialShading* shading, double tMin, double tMax) {
    return graphics_.axialShadedFill(state, shading, tMin, tMax);
}

bool SinglePassDevice::axialShadedSupportExtend(GfxState* state, GfxAxialShading* shading) {
    return graphics_.axialShadedSupportExtend(state, shading);
}

bool SinglePassDevice::radialShadedFill(GfxState* state, GfxRadialShading* shading, double sMin, double sMax) {
    return graphics_.radialShadedFill(state, shading, sMin, sMax);
}

bool SinglePassDevice::radialShadedSupportExtend(GfxState* state, GfxRadialShading* shading) {
    return graphics_.radialShadedSupportExtend(state, shading);
}

bool SinglePassDevice::gouraudTriangleShadedFill(GfxState* state, GfxGouraudTriangleShading* shading) {
    return graphics_.gouraudTriangleShadedFill(state, shading);
}

bool SinglePassDevice::patchMeshShadedFill(GfxState* state, GfxPatchMeshShading* shading) {
    return graphics_.patchMeshShadedFill(state, shading);
}

// ---- Text -----------------------------------------------------------------

void SinglePassDevice::beginString(GfxState* state, const GooString* s) {
    // A device that does not draw characters is told of the string once, as
    // the interpreter would tell it when asked about it alone.
    for (OutputDev* device : {&text_, &graphics_}) {
        if (device->useDrawChar())
            device->beginString(state, s);
        else
            device->drawString(state, s);
    }
}

void SinglePassDevice::endString(GfxState* state) {
    for (OutputDev* device : {&text_, &graphics_})
        if (device->useDrawChar()) device->endString(state);
}

void SinglePassDevice::drawChar(GfxState* state, double x, double y, double dx, double dy, double originX,
                                double originY, CharCode code, int nBytes, const Unicode* u, int uLen) {
    // Written out rather than looped over a list: called for every glyph.
    if (text_.useDrawChar()) text_.drawChar(state, x, y, dx, dy, originX, originY, code, nBytes, u, uLen);
    if (graphics_.useDrawChar()) graphics_.drawChar(state, x, y, dx, dy, originX, originY, code, nBytes, u, uLen);
}

void SinglePassDevice::incCharCount(int nChars) {
    for (OutputDev* device : {&text_, &graphics_})
        if (device->needCharCount()) device->incCharCount(nChars);
}

void SinglePassDevice::beginActualText(GfxState* state, const GooString* text) {
    both(&OutputDev::beginActualText, state, text);
}

// ---- Images: their data can be read once ----------------------------------

void SinglePassDevice::drawImageMask(GfxState* state, Object* ref, Stream* str, int width, int height, bool invert,
                                     bool interpolate, bool inlineImg) {
    graphics_.drawImageMask(state, ref, str, width, height, invert, interpolate, inlineImg);
}

void SinglePassDevice::setSoftMaskFromImageMask(GfxState* state, Object* ref, Stream* str, int width, int height,
                                                bool invert, bool inlineImg, double* baseMatrix) {
    graphics_.setSoftMaskFromImageMask(state, ref, str, width, height, invert, inlineImg, baseMatrix);
}

void SinglePassDevice::unsetSoftMaskFromImageMask(GfxState* state, double* baseMatrix) {
    graphics_.unsetSoftMaskFromImageMask(state, baseMatrix);
}

void SinglePassDevice::drawImage(GfxState* state, Object* ref, Stream* str, int width, int height,
                                 GfxImageColorMap* colorMap, bool interpolate, const int* maskColors,
                                 bool inlineImg) {
    graphics_.drawImage(state, ref, str, width, height, colorMap, interpolate, maskColors, inlineImg);
}

void SinglePassDevice::drawMaskedImage(GfxState* state, Object* ref, Stream* str, int width, int height,
                                       GfxImageColorMap* colorMap, bool interpolate, Stream* maskStr,
                                       int maskWidth, int maskHeight, bool maskInvert, bool maskInterpolate) {
    graphics_.drawMaskedImage(state, ref, str, width, height, colorMap, interpolate, maskStr, maskWidth, maskHeight,
                              maskInvert, maskInterpolate);
}

void SinglePassDevice::drawSoftMaskedImage(GfxState* state, Object* ref, Stream* str, int width, int height,
                                           GfxImageColorMap* colorMap, bool interpolate, Stream* maskStr,
                                           int maskWidth, int maskHeight, GfxImageColorMap* maskColorMap,
                                           bool maskInterpolate) {
    graphics_.drawSoftMaskedImage(state, ref, str, width, height, colorMap, interpolate, maskStr, maskWidth,
                                  maskHeight, maskColorMap, maskInterpolate);
}

// ---- Marked content, Type 3 metrics, transparency ---------------------------

void SinglePassDevice::beginMarkedContent(const char* name, Dict* properties) {
    both(&OutputDev::beginMarkedContent, name, properties);
}

void SinglePassDevice::markPoint(const char* name) {
    text_.markPoint(name);
    graphics_.markPoint(name);
}

void SinglePassDevice::markPoint(const char* name, Dict* properties) {
    text_.markPoint(name, properties);
    graphics_.markPoint(name, properties);
}

void SinglePassDevice::type3D0(GfxState* state, double wx, double wy) { both(&OutputDev::type3D0, state, wx, wy); }

void SinglePassDevice::type3D1(GfxState* state, double wx, double wy, double llx, double lly, double urx,
                               double ury) {
    both(&OutputDev::type3D1, state, wx, wy, llx, lly, urx, ury);
}

bool SinglePassDevice::checkTransparencyGroup(GfxState* state, bool knockout) {
    const bool text = text_.checkTransparencyGroup(state, knockout);
    const bool graphics = graphics_.checkTransparencyGroup(state, knockout);
    return text && graphics;
}

void SinglePassDevice::beginTransparencyGroup(GfxState* state, const double* bbox, GfxColorSpace* blendingColorSpace,
                                              bool isolated, bool knockout, bool forSoftMask) {
    both(&OutputDev::beginTransparencyGroup, state, bbox, blendingColorSpace, isolated, knockout, forSoftMask);
}

void SinglePassDevice::paintTransparencyGroup(GfxState* state, const double* bbox) {
    both(&OutputDev::paintTransparencyGroup, state, bbox);
}

void SinglePassDevice::setSoftMask(GfxState* state, const double* bbox, bool alpha, Function* transferFunc,
                                   GfxColor* backdropColor) {
    both(&OutputDev::setSoftMask, state, bbox, alpha, transferFunc, backdropColor);
}

void SinglePassDevice::processLink(AnnotLink* link) { both(&OutputDev::processLink, link); }

}  // namespace lexaro
