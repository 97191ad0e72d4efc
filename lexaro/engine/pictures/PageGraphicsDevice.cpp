#include "pictures/PageGraphicsDevice.h"

#include <Error.h>
#include <Gfx.h>
#include <GfxState.h>
#include <Object.h>
#include <Stream.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "pictures/ImageDecoding.h"
#include "pictures/PathCapture.h"
#include "job/Paths.h"
#include "pictures/PicturePlacement.h"
#include "pictures/ShadingPicture.h"
#include "pictures/ShapePreparation.h"
#include "docx/XmlWriter.h"
#include "base/ColourByte.h"

namespace lexaro {

namespace {

std::array<unsigned char, 3> BytesOf(const GfxRGB& rgb) {
    return {ColourByte(rgb.r), ColourByte(rgb.g), ColourByte(rgb.b)};
}

bool SamePoints(const std::vector<PathSegment>& a, const std::vector<PathSegment>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].kind != b[i].kind || a[i].pointCount != b[i].pointCount || a[i].closes != b[i].closes) return false;
        for (int k = 0; k < a[i].pointCount; ++k)
            if (a[i].points[k].x != b[i].points[k].x || a[i].points[k].y != b[i].points[k].y) return false;
    }
    return true;
}

// A PDF name as it is written in a content stream.
std::string PdfName(const char* name) {
    std::string out = "/";
    for (const char* p = name; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c <= 0x20 || c >= 0x7F || std::strchr("#/()<>[]{}%", c))
            out += Format("#%02X", c);
        else
            out += static_cast<char>(c);
    }
    return out;
}

}  // namespace

PageGraphicsDevice::PageGraphicsDevice(const std::string& imagesFolder, const std::string& nameRoot)
    : imagesFolder_(WithSlash(imagesFolder)), nameRoot_(nameRoot) {
    clipStack_.emplace_back();
}

PageGraphicsDevice::~PageGraphicsDevice() = default;

void PageGraphicsDevice::clearPage() {
    graphics_.clear();
    lastPaint_ = LastPaint();
}

void PageGraphicsDevice::startPage(int pageNum, GfxState*, XRef*) {
    pageNumber_ = pageNum;
    pageVisit_ = visits_[pageNum]++;
    shadeCounter_ = 0;
    clipStack_.assign(1, ClipList());
    isSoftMask_ = nextIsSoftMask_ = drawingPatternTile_ = false;
    lastPaint_ = LastPaint();
}

void PageGraphicsDevice::saveState(GfxState*) {
    touch();
    clipStack_.push_back(clipStack_.back());
}

void PageGraphicsDevice::restoreState(GfxState*) {
    touch();
    if (clipStack_.size() > 1) clipStack_.pop_back();
}

void PageGraphicsDevice::updateAll(GfxState*) { touch(); }
void PageGraphicsDevice::updateCTM(GfxState*, double, double, double, double, double, double) { touch(); }
void PageGraphicsDevice::updateLineDash(GfxState*) { touch(); }
void PageGraphicsDevice::updateLineWidth(GfxState*) { touch(); }
void PageGraphicsDevice::updateFillColorSpace(GfxState*) { touch(); }
void PageGraphicsDevice::updateStrokeColorSpace(GfxState*) { touch(); }
void PageGraphicsDevice::updateFillColor(GfxState*) { touch(); }
void PageGraphicsDevice::updateStrokeColor(GfxState*) { touch(); }
void PageGraphicsDevice::drawString(GfxState*, const GooString*) { touch(); }

// ---- Pictures --------------------------------------------------------------

std::string PageGraphicsDevice::pageFolder() {
    const std::string folder = imagesFolder_ + "Page" + std::to_string(pageNumber_) + "/";
    MakeDirs(folder);
    return folder;
}

std::string PageGraphicsDevice::nextPictureName(const char* format) {
    return pageFolder() + Format(format, pageNumber_, nameRoot_.c_str(), imageCounter_++);
}

PageGraphic PageGraphicsDevice::graphicOfState(GfxState* state) const {
    PageGraphic g;
    g.pageNumber = pageNumber_;
    g.pageVisit = pageVisit_;
    g.pageWidth = state->getPageWidth();
    g.pageHeight = state->getPageHeight();
    g.pageRotate = state->getRotate();
    std::copy(state->getCTM(), state->getCTM() + 6, g.ctm.begin());
    return g;
}

PageGraphic PageGraphicsDevice::newPicture(GfxState* state, int width, int height, double bitsPerComponent) {
    PageGraphic g = graphicOfState(state);
    g.pixelWidth = width;
    g.pixelHeight = height;
    g.bitsPerComponent = bitsPerComponent;
    state->getClipBBox(&g.clipBox[0], &g.clipBox[1], &g.clipBox[2], &g.clipBox[3]);
    for (const auto& poly : clipStack_.back()) g.clipPolygons.push_back(*poly);
    g.isPatternTile = drawingPatternTile_;
    if (g.isPatternTile) {
        g.left = patternArea_[0];
        g.top = patternArea_[1];
        g.width = patternArea_[2];
        g.height = patternArea_[3];
    } else {
        PlacePicture(g);
    }
    return g;
}

void PageGraphicsDevice::writePicture(PageGraphic& g, Stream* str, const char* jpegFormat,
                                  const std::function<SurfacePtr()>& decode) {
    touch();
    const std::vector<const ClipPolygon*> clips = g.isPatternTile ? std::vector<const ClipPolygon*>() : ClipsThatCut(g);
    // Pictures that get pixel work later (soft masks, tiles, clips) are
    // decoded now: Cairo reads PNG only.
    const bool pixelWorkDue = !clips.empty() || g.isSoftMask || g.nextIsSoftMask || g.isPatternTile;
    if (jpegFormat && !pixelWorkDue) {
        g.filePath = nextPictureName(jpegFormat);
        if (!CopyJpegData(str, g.filePath)) {
            error(errIO, -1, "Couldn't open image file '{0:s}'", g.filePath.c_str());
            return;
        }
    } else {
        SurfacePtr pixels = decode();
        if (pixels && !clips.empty()) {
            if (SurfacePtr cut = CutToClips(pixels.get(), g, clips)) pixels = std::move(cut);
        }
        g.filePath = nextPictureName("page%d-%s-%03d.png");
        SavePng(pixels.get(), g.filePath);
    }
    g.mediaName = FileNameOf(g.filePath);
    graphics_.push_back(std::move(g));
}

void PageGraphicsDevice::drawImage(GfxState* state, Object*, Stream* str, int width, int height,
                               GfxImageColorMap* colorMap, bool, const int*, bool inlineImg) {
    PageGraphic g = newPicture(state, width, height, colorMap->getBits());
    g.isSoftMask = isSoftMask_ && !drawingPatternTile_;
    g.nextIsSoftMask = nextIsSoftMask_;
    const int comps = colorMap->getNumPixelComps();
    const bool jpeg = dumpJpeg_ && str->getKind() == strDCT && (comps == 1 || comps == 3) && !inlineImg;
    writePicture(g, str, jpeg ? "page%d-%s-%03d.jpg" : nullptr, [&]() -> SurfacePtr {
        if (comps == 1 && colorMap->getBits() == 1)
            return DecodeBilevel(str, width, height, PixelOfSample(colorMap, 0), PixelOfSample(colorMap, 1));
        return DecodeThroughColourMap(str, width, height, colorMap);
    });
}

void PageGraphicsDevice::drawImageMask(GfxState* state, Object*, Stream* str, int width, int height, bool, bool,
                                   bool inlineImg) {
    PageGraphic g = newPicture(state, width, height, 24);
    const bool jpeg = dumpJpeg_ && str->getKind() == strDCT && !inlineImg;
    writePicture(g, str, jpeg ? "page%d-mask-%s-%03d.jpg" : nullptr, [&]() -> SurfacePtr {
        return DecodeBilevel(str, width, height, PackRgb(0xFF, 0xFF, 0xFF), PackRgb(0, 0, 0));
    });
}

void PageGraphicsDevice::drawMaskedImage(GfxState* state, Object* ref, Stream* str, int width, int height,
                                     GfxImageColorMap* colorMap, bool interpolate, Stream*, int, int, bool, bool) {
    isSoftMask_ = nextIsSoftMask_ = false;
    drawImage(state, ref, str, width, height, colorMap, interpolate, nullptr, false);
}

void PageGraphicsDevice::drawSoftMaskedImage(GfxState* state, Object* ref, Stream* str, int width, int height,
                                         GfxImageColorMap* colorMap, bool interpolate, Stream* maskStr,
                                         int maskWidth, int maskHeight, GfxImageColorMap* maskColorMap,
                                         bool maskInterpolate) {
    if (drawingPatternTile_) {
        // A tile's mask would be expanded as a tile of its own over the picture.
        drawImage(state, ref, str, width, height, colorMap, interpolate, nullptr, false);
        return;
    }
    nextIsSoftMask_ = true;
    drawImage(state, ref, str, width, height, colorMap, interpolate, nullptr, false);
    nextIsSoftMask_ = false;
    isSoftMask_ = true;
    drawImage(state, ref, maskStr, maskWidth, maskHeight, maskColorMap, maskInterpolate, nullptr, false);
    isSoftMask_ = false;
}

bool PageGraphicsDevice::tilingPatternFill(GfxState* state, Gfx* gfx, Catalog*, GfxTilingPattern* tPat, const double*,
                                       int, int, int, int, double, double) {
    touch();
    Dict* resources = tPat->getResDict();
    if (!resources) return true;
    Object xobjects = resources->lookup("XObject");
    if (!xobjects.isDict()) return true;
    double x0, y0, x1, y1;
    state->getClipBBox(&x0, &y0, &x1, &y1);
    patternArea_ = {x0, y0, x1 - x0, y1 - y0};
    const double identity[6] = {1, 0, 0, 1, 0, 0};
    for (int i = 0; i < xobjects.dictGetLength(); ++i) {
        Object xobject = xobjects.dictGetVal(i);
        if (!xobject.isStream() || !xobject.streamGetDict()->lookup("Subtype").isName("Image")) continue;
        // Let the interpreter draw the image once, as "/Name Do" would.
        const std::string content = PdfName(xobjects.dictGetKey(i)) + " Do";
        Object form(static_cast<Stream*>(
            new MemStream(content.c_str(), 0, static_cast<Goffset>(content.size()), Object(new Dict(gfx->getXRef())))));
        drawingPatternTile_ = true;
        isSoftMask_ = nextIsSoftMask_ = false;
        gfx->drawForm(&form, resources, identity, tPat->getBBox());
        drawingPatternTile_ = false;
    }
    return true;
}

bool PageGraphicsDevice::axialShadedFill(GfxState* state, GfxAxialShading* shading, double tMin, double tMax) {
    touch();
    PageGraphic g = graphicOfState(state);
    g.bitsPerComponent = 24;
    state->getClipBBox(&g.clipBox[0], &g.clipBox[1], &g.clipBox[2], &g.clipBox[3]);
    std::vector<ClipPolygon> clips;
    for (const auto& poly : clipStack_.back()) clips.push_back(*poly);
    SurfacePtr pixels = RenderAxialShading(state, shading, tMin, tMax, g.clipBox, clips);
    if (!pixels) return true;  // an empty clip: nothing shows
    g.hasOwnPlacement = true;
    g.pixelWidth = SurfaceWidth(pixels.get());
    g.pixelHeight = SurfaceHeight(pixels.get());
    g.left = g.clipBox[0];
    g.top = g.clipBox[1];
    g.width = g.clipBox[2] - g.clipBox[0];
    g.height = g.clipBox[3] - g.clipBox[1];
    g.filePath = pageFolder() + Format("page%d-shadefill-%s-%03d.png", pageNumber_, nameRoot_.c_str(), shadeCounter_++);
    SavePng(pixels.get(), g.filePath);
    g.mediaName = FileNameOf(g.filePath);
    graphics_.push_back(std::move(g));
    return true;
}

// ---- Shapes and clips --------------------------------------------------------

void PageGraphicsDevice::recordShape(GfxState* state, bool filled) {
    PageGraphic g = graphicOfState(state);
    g.isShape = true;
    g.filled = filled;
    GfxRGB rgb;
    state->getStrokeRGB(&rgb);
    g.strokeRgb = BytesOf(rgb);
    state->getFillRGB(&rgb);
    g.fillRgb = BytesOf(rgb);
    g.strokeWeight = std::fabs(state->getCTM()[0]) * state->getLineWidth();
    double dashStart = 0;
    g.dash = state->getLineDash(&dashStart);
    g.segments = CaptureSegments(*state->getPath(), state->getCTM());
    if (g.segments.empty()) return;
    PrepareShape(g);

    // "B", "B*", "b" and "b*" fill and then stroke the same path with nothing
    // in between; those operators leave no shape.
    if (!filled && lastPaint_.valid && lastPaint_.filled && lastPaint_.path == state->getPath() &&
        lastPaint_.serial == callSerial_ && lastPaint_.record + 1 == graphics_.size() &&
        SamePoints(graphics_.back().segments, g.segments)) {
        graphics_.pop_back();
        lastPaint_ = LastPaint();
        return;
    }
    graphics_.push_back(std::move(g));
    lastPaint_ = {state->getPath(), callSerial_, graphics_.size() - 1, filled, true};
}

void PageGraphicsDevice::stroke(GfxState* state) { recordShape(state, false); }
void PageGraphicsDevice::fill(GfxState* state) { recordShape(state, true); }
void PageGraphicsDevice::eoFill(GfxState* state) { recordShape(state, true); }

void PageGraphicsDevice::addClip(GfxState* state, bool evenOdd) {
    // "W" with a paint operator: the painted path is also the clip.
    if (lastPaint_.valid && lastPaint_.path == state->getPath() && lastPaint_.serial == callSerial_ &&
        lastPaint_.record + 1 == graphics_.size()) {
        PageGraphic& shape = graphics_.back();
        if (!shape.segments.empty()) {
            shape.segments.back().clip = true;
            for (PathSegment& s : shape.segments) s.skip = false;
            PrepareShape(shape);
        }
    }
    lastPaint_ = LastPaint();
    touch();
    ClipList& clips = clipStack_.back();
    if (clips.size() >= kMaxClipPolygons) clips.erase(clips.begin());  // the innermost clips matter most
    clips.push_back(std::make_shared<const ClipPolygon>(
        CaptureClipPolygon(*state->getPath(), state->getCTM(), evenOdd)));
}

void PageGraphicsDevice::clip(GfxState* state) { addClip(state, false); }
void PageGraphicsDevice::eoClip(GfxState* state) { addClip(state, true); }

}  // namespace lexaro
