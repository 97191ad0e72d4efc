#pragma once

#include <OutputDev.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pictures/CairoPictures.h"
#include "pictures/PageGraphic.h"
#include "pictures/ImageDecoding.h"
#include "pictures/PictureStore.h"
#include "pictures/ShadingPicture.h"

namespace lexaro {

// The second device of a page: writes each picture the page paints into
// <imagesFolder>Page<n>/ and records it, with the page's vector shapes and
// axial shadings, in painting order.
class PageGraphicsDevice : public OutputDev {
public:
    PageGraphicsDevice(const std::string& imagesFolder, const std::string& nameRoot);
    ~PageGraphicsDevice() override;

    bool upsideDown() override { return true; }
    bool useDrawChar() override { return false; }
    bool useTilingPatternFill() override { return true; }
    // Shadings become pictures drawn by Cairo, so that no fallback paints
    // them as hundreds of shapes.
    bool useShadedFills(int type) override { return type >= 1 && type <= 7; }
    bool useDrawForm() override { return false; }
    bool interpretType3Chars() override { return false; }
    bool needNonText() override { return true; }
    bool needCharCount() override { return false; }

    void startPage(int pageNum, GfxState* state, XRef* xref) override;
    void saveState(GfxState* state) override;
    void restoreState(GfxState* state) override;
    void updateAll(GfxState* state) override;
    void updateCTM(GfxState* state, double, double, double, double, double, double) override;
    void updateLineDash(GfxState* state) override;
    void updateLineWidth(GfxState* state) override;
    void updateFillColorSpace(GfxState* state) override;
    void updateStrokeColorSpace(GfxState* state) override;
    void updateFillColor(GfxState* state) override;
    void updateStrokeColor(GfxState* state) override;
    void drawString(GfxState* state, const GooString* s) override;

    void stroke(GfxState* state) override;
    void fill(GfxState* state) override;
    void eoFill(GfxState* state) override;
    void clip(GfxState* state) override;
    void eoClip(GfxState* state) override;

    bool tilingPatternFill(GfxState* state, Gfx* gfx, Catalog* cat, GfxTilingPattern* tPat, const double* mat,
                           int x0, int y0, int x1, int y1, double xStep, double yStep) override;
    bool axialShadedFill(GfxState* state, GfxAxialShading* shading, double tMin, double tMax) override;
    bool functionShadedFill(GfxState* state, GfxFunctionShading* shading) override;
    bool radialShadedFill(GfxState* state, GfxRadialShading* shading, double sMin, double sMax) override;
    bool gouraudTriangleShadedFill(GfxState* state, GfxGouraudTriangleShading* shading) override;
    bool patchMeshShadedFill(GfxState* state, GfxPatchMeshShading* shading) override;

    // Soft masks: what a mask group paints is the mask, not ink on the page.
    void beginTransparencyGroup(GfxState* state, const double* bbox, GfxColorSpace* blendingColorSpace,
                                bool isolated, bool knockout, bool forSoftMask) override;
    void endTransparencyGroup(GfxState* state) override;
    void setSoftMask(GfxState* state, const double* bbox, bool alpha, Function* transferFunc,
                     GfxColor* backdropColor) override;
    void clearSoftMask(GfxState* state) override;

    void drawImageMask(GfxState* state, Object* ref, Stream* str, int width, int height, bool invert,
                       bool interpolate, bool inlineImg) override;
    void drawImage(GfxState* state, Object* ref, Stream* str, int width, int height, GfxImageColorMap* colorMap,
                   bool interpolate, const int* maskColors, bool inlineImg) override;
    void drawMaskedImage(GfxState* state, Object* ref, Stream* str, int width, int height,
                         GfxImageColorMap* colorMap, bool interpolate, Stream* maskStr, int maskWidth,
                         int maskHeight, bool maskInvert, bool maskInterpolate) override;
    void drawSoftMaskedImage(GfxState* state, Object* ref, Stream* str, int width, int height,
                             GfxImageColorMap* colorMap, bool interpolate, Stream* maskStr, int maskWidth,
                             int maskHeight, GfxImageColorMap* maskColorMap, bool maskInterpolate) override;

    void setPageNumber(int page) { pageNumber_ = page; }
    int pageNumber() const { return pageNumber_; }
    std::vector<PageGraphic>& graphics() { return graphics_; }
    void clearPage();
    // The pictures of the job already in the package, by source key.
    PictureStore& pictureStore() { return pictureStore_; }

private:
    using ClipList = std::vector<std::shared_ptr<const ClipPolygon>>;

    std::string pageFolder();
    std::string nextPictureName(const char* format);
    // A record carrying the page and the graphics state's transform.
    PageGraphic graphicOfState(GfxState* state) const;
    PageGraphic newPicture(GfxState* state, int width, int height, double bitsPerComponent);
    // Writes the picture as stored JPEG data when jpegFormat is given and no
    // pixel work is due (recodeJpeg: as an RGB JPEG of its decoded pixels),
    // else decodes, cuts to the clips and writes PNG: a gray PNG when gray
    // (its source holds 8-bit gray samples), no pixel work is due and every
    // decoded pixel is gray.
    void writePicture(PageGraphic& picture, Stream* str, const char* jpegFormat,
                      const std::function<SurfacePtr(PixelSize)>& decode, bool gray = false,
                      bool recodeJpeg = false);
    // Writes the decoded pixels to the picture's file as an RGB JPEG and
    // takes their size; false when there are none or the file fails.
    bool writeRgbJpeg(PageGraphic& picture, SurfacePtr pixels);
    void recordShape(GfxState* state, bool filled, bool evenOdd);
    // Adds the stroke of "B" and its kin to the fill just recorded; false
    // when the last record is not the fill of this path.
    bool strokeLastFill(GfxState* state, const PageGraphic& stroke);
    bool paintsOverEarlierGraphics(const PageGraphic& shape) const;
    // Records a shading drawn into pixels over the clip box; false when nothing shows.
    bool recordShading(GfxState* state, const std::function<void(cairo_t*)>& paint);
    // The picture's source key, and its record filled in from the package
    // when the same picture is there already.
    bool reuseStoredPicture(PageGraphic& picture, Object* ref, const std::string& variant);
    void addClip(GfxState* state, bool evenOdd);
    void touch() { ++callSerial_; }

    std::string imagesFolder_;
    std::string nameRoot_;
    bool dumpJpeg_ = true;
    int imageCounter_ = 0;
    int shadeCounter_ = 0;
    std::vector<PageGraphic> graphics_;

    int pageNumber_ = 0;
    int pageVisit_ = 0;
    std::map<int, int> visits_;
    bool isSoftMask_ = false;
    bool nextIsSoftMask_ = false;
    bool drawingPatternTile_ = false;
    std::array<double, 4> patternArea_{};  // left, top, width, height
    std::vector<ClipList> clipStack_;
    // The soft mask's alpha per saved state: 1 without a mask, below 0 when
    // it cannot be told as one number.
    std::vector<double> maskAlphaStack_;
    // Transparency groups open, true for those that draw a soft mask.
    std::vector<bool> groups_;
    int maskGroups_ = 0;
    // What the soft mask being drawn paints: one colour of fills, or else.
    struct MaskContent {
        bool anyFill = false;
        bool uniform = true;
        std::array<unsigned char, 3> rgb{};
        double opacity = 1;
    };
    MaskContent maskContent_;
    PictureStore pictureStore_;

    // The last painted path, to tell the combined fill-and-stroke operators
    // (fill and stroke of one path, back to back) and "W" after a paint.
    struct LastPaint {
        const void* path = nullptr;
        unsigned long serial = 0;
        std::size_t record = 0;
        bool filled = false;
        bool valid = false;
    };
    LastPaint lastPaint_;
    unsigned long callSerial_ = 0;
};

}  // namespace lexaro
