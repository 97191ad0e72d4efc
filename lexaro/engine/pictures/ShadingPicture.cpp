#include "pictures/ShadingPicture.h"

#include <GfxState.h>

#include <cmath>

#include "base/ColourByte.h"
#include "pictures/PicturePlacement.h"

namespace lexaro {

namespace {

// Enough stops for a smooth multi-colour axis; a two-colour one needs two.
constexpr int kGradientStops = 33;

double ColourFraction(GfxColorComp c) { return ColourByte(c) / 255.0; }

void AddStops(cairo_pattern_t* pattern, GfxAxialShading* shading, double tMin, double tMax) {
    const double t0 = shading->getDomain0(), t1 = shading->getDomain1();
    const double span = t1 - t0;
    for (int i = 0; i < kGradientStops; ++i) {
        const double t = tMin + (tMax - tMin) * i / (kGradientStops - 1);
        GfxColor colour;
        shading->getColor(t, &colour);
        GfxRGB rgb;
        shading->getColorSpace()->getRGB(&colour, &rgb);
        const double offset = span != 0 ? (t - t0) / span : 0;
        cairo_pattern_add_color_stop_rgb(pattern, offset, ColourFraction(rgb.r), ColourFraction(rgb.g), ColourFraction(rgb.b));
    }
}

}  // namespace

SurfacePtr RenderAxialShading(GfxState* state, GfxAxialShading* shading, double tMin, double tMax,
                              const std::array<double, 4>& box, const std::vector<ClipPolygon>& clips) {
    const int w = static_cast<int>(std::ceil(box[2] - box[0]));
    const int h = static_cast<int>(std::ceil(box[3] - box[1]));
    SurfacePtr out = NewSurface(CAIRO_FORMAT_ARGB32, w, h);
    if (!out) return nullptr;

    double x0, y0, x1, y1;
    shading->getCoords(&x0, &y0, &x1, &y1);
    double dx0, dy0, dx1, dy1;
    state->transform(x0, y0, &dx0, &dy0);
    state->transform(x1, y1, &dx1, &dy1);

    cairo_t* cr = cairo_create(out.get());
    cairo_translate(cr, -box[0], -box[1]);
    for (const ClipPolygon& c : clips)
        if (!c.rings.empty()) ClipToPolygon(cr, c);
    cairo_pattern_t* gradient = cairo_pattern_create_linear(dx0, dy0, dx1, dy1);
    AddStops(gradient, shading, tMin, tMax);
    const bool extend = shading->getExtend0() || shading->getExtend1();
    cairo_pattern_set_extend(gradient, extend ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
    cairo_set_source(cr, gradient);
    cairo_paint(cr);
    cairo_pattern_destroy(gradient);
    cairo_destroy(cr);
    cairo_surface_flush(out.get());
    return out;
}

}  // namespace lexaro
