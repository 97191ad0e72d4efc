#include "pictures/PageGraphicsDevice.h"

#include <Error.h>
#include <Function.h>
#include <Gfx.h>
#include <GfxState.h>
#include <Object.h>
#include <Stream.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "pictures/GrayPng.h"
#include "pictures/ImageDecoding.h"
#include "pictures/PathCapture.h"
#include "job/Paths.h"
#include "pictures/PicturePlacement.h"
#include "pictures/RgbJpeg.h"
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
    maskAlphaStack_.push_back(1);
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
    maskAlphaStack_.assign(1, 1.0);
    groups_.clear();
    maskGroups_ = 0;
    isSoftMask_ = nextIsSoftMask_ = drawingPatternTile_ = false;
    lastPaint_ = LastPaint();
}

void PageGraphicsDevice::saveState(GfxState*) {
    touch();
    clipStack_.push_back(clipStack_.back());
    maskAlphaStack_.push_back(maskAlphaStack_.back());
}

void PageGraphicsDevice::restoreState(GfxState*) {
    touch();
    if (clipStack_.size() > 1) clipStack_.pop_back();
    if (maskAlphaStack_.size() > 1) maskAlphaStack_.pop_back();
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

bool PageGraphicsDevice::reuseStoredPicture(PageGraphic& g, Object* ref, const std::string& variant) {
    // Cut or masked pictures differ from their source: only their bytes tell.
    if (!ref || !ref->isRef() || g.isSoftMask || g.nextIsSoftMask || g.isPatternTile || !ClipsThatCut(g).empty())
        return false;
    g.sourceKey = Format("%d.%d", ref->getRefNum(), ref->getRefGen()) + variant;
    const PictureStore::Entry* stored = pictureStore_.find(g.sourceKey);
    if (!stored) return false;
    touch();
    g.mediaName = stored->mediaName;
    g.relationshipId = stored->relationshipId;
    graphics_.push_back(std::move(g));
    return true;
}

namespace {

// Colour spaces whose one component is a shade of gray (an ICC profile of
// one component is a gray profile).
bool IsGrayColourSpace(const GfxColorSpace* space) {
    if (!space) return false;
    const GfxColorSpaceMode mode = space->getMode();
    return mode == csDeviceGray || mode == csCalGray || (mode == csICCBased && space->getNComps() == 1);
}

}  // namespace

bool PageGraphicsDevice::writeRgbJpeg(PageGraphic& g, SurfacePtr pixels) {
    if (!pixels) return false;
    g.pixelWidth = SurfaceWidth(pixels.get());
    g.pixelHeight = SurfaceHeight(pixels.get());
    return SaveRgbJpeg(pixels.get(), g.filePath);
}

void PageGraphicsDevice::writePicture(PageGraphic& g, Stream* str, const char* jpegFormat,
                                  const std::function<SurfacePtr(PixelSize)>& decode, bool gray, bool recodeJpeg) {
    touch();
    const std::vector<const ClipPolygon*> clips = g.isPatternTile ? std::vector<const ClipPolygon*>() : ClipsThatCut(g);
    // Masks and tiles keep their own size: they are matched or repeated pixel by pixel.
    const bool ownSize = g.isPatternTile || g.isSoftMask || g.nextIsSoftMask;
    const PixelSize size = ownSize ? CappedSize(static_cast<int>(g.pixelWidth), static_cast<int>(g.pixelHeight))
                                   : DecodeSize(static_cast<int>(g.pixelWidth), static_cast<int>(g.pixelHeight),
                                                g.width, g.height);
    // Pictures that get pixel work later (soft masks, tiles, clips) are
    // decoded now: Cairo reads PNG only. So are those too large to keep.
    const bool tooLarge = g.pixelWidth * g.pixelHeight > kMaxPicturePixels;
    // A JPEG under rectangles stays a JPEG, cropped by the reader. One written
    // again from its pixels is decoded at the size it needs, never too large.
    const bool keepsJpeg = jpegFormat && (recodeJpeg || !tooLarge);
    const bool masked = g.isSoftMask || g.nextIsSoftMask || g.isPatternTile;
    const bool cropped = keepsJpeg && !masked && !clips.empty() && CropToRectangles(g, clips);
    const bool pixelWorkDue = (!clips.empty() && !cropped) || masked;
    if (keepsJpeg && !pixelWorkDue) {
        g.filePath = nextPictureName(jpegFormat);
        const bool written = recodeJpeg ? writeRgbJpeg(g, decode(size)) : CopyJpegData(str, g.filePath);
        if (!written) {
            error(errIO, -1, "Couldn't open image file '{0:s}'", g.filePath.c_str());
            return;
        }
    } else {
        SurfacePtr pixels = decode(size);
        if (pixels && !clips.empty()) {
            if (SurfacePtr cut = CutToClips(pixels.get(), g, clips)) pixels = std::move(cut);
        }
        if (pixels) {
            g.pixelWidth = SurfaceWidth(pixels.get());
            g.pixelHeight = SurfaceHeight(pixels.get());
        }
        g.filePath = nextPictureName("page%d-%s-%03d.png");
        const bool grayPixels = gray && !pixelWorkDue && IsGraySurface(pixels.get());
        if (!grayPixels || !SaveGrayPng(pixels.get(), g.filePath)) SavePng(pixels.get(), g.filePath);
    }
    g.mediaName = FileNameOf(g.filePath);
    graphics_.push_back(std::move(g));
}

void PageGraphicsDevice::drawImage(GfxState* state, Object* ref, Stream* str, int width, int height,
                               GfxImageColorMap* colorMap, bool, const int*, bool inlineImg) {
    if (maskGroups_ > 0) {  // the pixels of a soft mask, not of the page
        maskContent_.uniform = false;
        return;
    }
    PageGraphic g = newPicture(state, width, height, colorMap->getBits());
    g.isSoftMask = isSoftMask_ && !drawingPatternTile_;
    g.nextIsSoftMask = nextIsSoftMask_;
    if (!inlineImg && reuseStoredPicture(g, ref, "")) return;
    const int comps = colorMap->getNumPixelComps();
    const bool jpeg = dumpJpeg_ && str->getKind() == strDCT && !inlineImg;
    // Readers show gray and RGB JPEGs as they are; others (CMYK, often with
    // inverted samples) become RGB JPEGs through the colour map, not PNGs
    // several times their size.
    const bool recodeJpeg = jpeg && comps != 1 && comps != 3;
    writePicture(
        g, str, jpeg ? "page%d-%s-%03d.jpg" : nullptr,
        [&](PixelSize size) -> SurfacePtr {
            if (comps == 1 && colorMap->getBits() == 1)
                return DecodeBilevel(str, width, height, size, PixelOfSample(colorMap, 0), PixelOfSample(colorMap, 1));
            return DecodeThroughColourMap(str, width, height, size, colorMap);
        },
        comps == 1 && colorMap->getBits() == 8 && IsGrayColourSpace(colorMap->getColorSpace()), recodeJpeg);
}

void PageGraphicsDevice::drawImageMask(GfxState* state, Object* ref, Stream* str, int width, int height, bool invert,
                                   bool, bool inlineImg) {
    if (maskGroups_ > 0) {
        maskContent_.uniform = false;
        return;
    }
    // A stencil paints the fill colour where its samples say so and leaves
    // the rest of its box as it was.
    GfxRGB rgb;
    state->getFillRGB(&rgb);
    const std::uint32_t ink = PackRgb(ColourByte(rgb.r), ColourByte(rgb.g), ColourByte(rgb.b));
    PageGraphic g = newPicture(state, width, height, 24);
    g.hasTransparency = true;
    if (!inlineImg && reuseStoredPicture(g, ref, Format("-%08x-%d", ink, invert ? 1 : 0))) return;
    writePicture(g, str, nullptr, [&](PixelSize size) -> SurfacePtr {
        // Without a Decode array a 0 sample paints; "invert" is Decode [1 0].
        return invert ? DecodeBilevel(str, width, height, size, kClearPixel, ink)
                      : DecodeBilevel(str, width, height, size, ink, kClearPixel);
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

bool PageGraphicsDevice::recordShading(GfxState* state, const std::function<void(cairo_t*)>& paint) {
    touch();
    if (maskGroups_ > 0) {  // a soft mask's gradient: not one number
        maskContent_.uniform = false;
        return true;
    }
    PageGraphic g = graphicOfState(state);
    g.bitsPerComponent = 24;
    state->getClipBBox(&g.clipBox[0], &g.clipBox[1], &g.clipBox[2], &g.clipBox[3]);
    std::vector<ClipPolygon> clips;
    for (const auto& poly : clipStack_.back()) clips.push_back(*poly);
    SurfacePtr pixels = DrawShading(g.clipBox, clips, paint);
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

bool PageGraphicsDevice::axialShadedFill(GfxState* state, GfxAxialShading* shading, double tMin, double tMax) {
    return recordShading(state, [&](cairo_t* cr) { PaintAxialShading(cr, state, shading, tMin, tMax); });
}

bool PageGraphicsDevice::radialShadedFill(GfxState* state, GfxRadialShading* shading, double sMin, double sMax) {
    return recordShading(state, [&](cairo_t* cr) { PaintRadialShading(cr, state, shading, sMin, sMax); });
}

bool PageGraphicsDevice::functionShadedFill(GfxState* state, GfxFunctionShading* shading) {
    return recordShading(state, [&](cairo_t* cr) { PaintFunctionShading(cr, state, shading); });
}

bool PageGraphicsDevice::gouraudTriangleShadedFill(GfxState* state, GfxGouraudTriangleShading* shading) {
    return recordShading(state, [&](cairo_t* cr) { PaintGouraudShading(cr, state, shading); });
}

bool PageGraphicsDevice::patchMeshShadedFill(GfxState* state, GfxPatchMeshShading* shading) {
    return recordShading(state, [&](cairo_t* cr) { PaintPatchMeshShading(cr, state, shading); });
}

// ---- Soft masks --------------------------------------------------------------

void PageGraphicsDevice::beginTransparencyGroup(GfxState*, const double*, GfxColorSpace*, bool, bool,
                                                bool forSoftMask) {
    touch();
    groups_.push_back(forSoftMask);
    if (forSoftMask && maskGroups_++ == 0) maskContent_ = MaskContent();
}

void PageGraphicsDevice::endTransparencyGroup(GfxState*) {
    touch();
    if (groups_.empty()) return;
    if (groups_.back()) --maskGroups_;
    groups_.pop_back();
}

void PageGraphicsDevice::setSoftMask(GfxState*, const double*, bool alpha, Function* transferFunc, GfxColor*) {
    touch();
    double value = -1;  // left out: the mask varies over its area
    if (maskContent_.anyFill && maskContent_.uniform) {
        const std::array<unsigned char, 3>& c = maskContent_.rgb;
        value = alpha ? maskContent_.opacity : Luminance(PackRgb(c[0], c[1], c[2])) / 255.0;
        if (transferFunc && transferFunc->getInputSize() == 1 && transferFunc->getOutputSize() == 1) {
            double out = value;
            transferFunc->transform(&value, &out);
            value = out;
        }
        value = std::max(0.0, std::min(1.0, value));
    }
    maskAlphaStack_.back() = value;
}

void PageGraphicsDevice::clearSoftMask(GfxState*) {
    touch();
    maskAlphaStack_.back() = 1;
}

// ---- Shapes and clips --------------------------------------------------------

bool PageGraphicsDevice::paintsOverEarlierGraphics(const PageGraphic& shape) const {
    double x0 = kNoShapePoint, y0 = kNoShapePoint, x1 = -kNoShapePoint, y1 = -kNoShapePoint;
    for (const PathSegment& s : shape.segments)
        for (int k = 0; k < s.pointCount; ++k) {
            x0 = std::min<double>(x0, s.points[k].x);
            y0 = std::min<double>(y0, s.points[k].y);
            x1 = std::max<double>(x1, s.points[k].x);
            y1 = std::max<double>(y1, s.points[k].y);
        }
    for (const PageGraphic& g : graphics_) {
        if (g.isSoftMask) continue;
        double left = g.left, top = g.top, width = g.width, height = g.height;
        if (g.isShape) {
            if (g.shapeBox[0] == kNoShapePoint) continue;  // nothing of it is drawn
            left = g.shapeBox[0];
            top = g.shapeBox[1];
            width = g.shapeBox[2];
            height = g.shapeBox[3];
        }
        if (left < x1 && left + width > x0 && top < y1 && top + height > y0) return true;
    }
    return false;
}

bool PageGraphicsDevice::strokeLastFill(GfxState* state, const PageGraphic& stroke) {
    if (!lastPaint_.valid || !lastPaint_.filled || lastPaint_.path != state->getPath() ||
        lastPaint_.serial != callSerial_ || lastPaint_.record + 1 != graphics_.size() ||
        !SamePoints(graphics_.back().segments, stroke.segments))
        return false;
    PageGraphic& shape = graphics_.back();
    shape.stroked = true;
    shape.strokeRgb = stroke.strokeRgb;
    shape.strokeWeight = stroke.strokeWeight;
    shape.dash = stroke.dash;
    shape.strokeOpacity = stroke.strokeOpacity;
    for (PathSegment& s : shape.segments) s.skip = false;
    PrepareShape(shape);
    return true;
}

void PageGraphicsDevice::recordShape(GfxState* state, bool filled, bool evenOdd) {
    GfxRGB rgb;
    if (maskGroups_ > 0) {  // drawing the soft mask: its colour is its alpha
        if (!filled) return;
        state->getFillRGB(&rgb);
        const std::array<unsigned char, 3> colour = BytesOf(rgb);
        if (maskContent_.anyFill && (colour != maskContent_.rgb || state->getFillOpacity() != maskContent_.opacity))
            maskContent_.uniform = false;
        maskContent_.anyFill = true;
        maskContent_.rgb = colour;
        maskContent_.opacity = state->getFillOpacity();
        return;
    }
    const double maskAlpha = maskAlphaStack_.back();
    if (maskAlpha < 0) return;  // a soft mask no shape can carry: left out rather than painted solid
    PageGraphic g = graphicOfState(state);
    g.isShape = true;
    g.filled = filled;
    g.stroked = !filled;
    g.evenOdd = evenOdd;
    g.fillOpacity = state->getFillOpacity() * maskAlpha;
    g.strokeOpacity = state->getStrokeOpacity() * maskAlpha;
    state->getStrokeRGB(&rgb);
    g.strokeRgb = BytesOf(rgb);
    state->getFillRGB(&rgb);
    g.fillRgb = BytesOf(rgb);
    g.strokeWeight = std::fabs(state->getCTM()[0]) * state->getLineWidth();
    double dashStart = 0;
    g.dash = state->getLineDash(&dashStart);
    g.segments = CaptureSegments(*state->getPath(), state->getCTM());
    if (g.segments.empty()) return;

    // "B", "B*", "b" and "b*" fill and then stroke the same path with
    // nothing in between: one shape with both.
    if (!filled && strokeLastFill(state, g)) {
        lastPaint_ = LastPaint();
        return;
    }
    const std::array<unsigned char, 3> white{0xFF, 0xFF, 0xFF};
    if ((filled ? g.fillRgb : g.strokeRgb) == white) g.overPaint = paintsOverEarlierGraphics(g);
    PrepareShape(g);
    graphics_.push_back(std::move(g));
    lastPaint_ = {state->getPath(), callSerial_, graphics_.size() - 1, filled, true};
}

void PageGraphicsDevice::stroke(GfxState* state) { recordShape(state, false, false); }
void PageGraphicsDevice::fill(GfxState* state) { recordShape(state, true, false); }
void PageGraphicsDevice::eoFill(GfxState* state) { recordShape(state, true, true); }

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
