#include "pictures/ShadingPicture.h"

#include <GfxState.h>

#include <algorithm>
#include <cmath>

#include "base/ColourByte.h"
#include "pictures/PicturePlacement.h"

namespace lexaro {

namespace {

// Enough stops for a smooth multi-colour axis; a two-colour one needs two.
constexpr int kGradientStops = 33;
// Samples per side of a function-based shading's domain at most.
constexpr int kFunctionGridSide = 256;

double ColourFraction(GfxColorComp c) { return ColourByte(c) / 255.0; }

GfxRGB RgbOf(GfxShading* shading, const GfxColor& colour) {
    GfxRGB rgb;
    shading->getColorSpace()->getRGB(&colour, &rgb);
    return rgb;
}

void AddStops(cairo_pattern_t* pattern, GfxUnivariateShading* shading, double tMin, double tMax) {
    const double t0 = shading->getDomain0(), t1 = shading->getDomain1();
    const double span = t1 - t0;
    for (int i = 0; i < kGradientStops; ++i) {
        const double t = tMin + (tMax - tMin) * i / (kGradientStops - 1);
        GfxColor colour;
        shading->getColor(t, &colour);
        const GfxRGB rgb = RgbOf(shading, colour);
        const double offset = span != 0 ? (t - t0) / span : 0;
        Cairo().pattern_add_color_stop_rgb(pattern, offset, ColourFraction(rgb.r), ColourFraction(rgb.g),
                                         ColourFraction(rgb.b));
    }
}

// Makes the shading space the context's user space.
void EnterShadingSpace(cairo_t* cr, GfxState* state) {
    const double* m = state->getCTM();
    cairo_matrix_t ctm;
    Cairo().matrix_init(&ctm, m[0], m[1], m[2], m[3], m[4], m[5]);
    Cairo().transform(cr, &ctm);
}

// Paints the pattern, its coordinates in the shading space, over the clip.
void PaintInShadingSpace(cairo_t* cr, GfxState* state, cairo_pattern_t* pattern) {
    Cairo().save(cr);
    EnterShadingSpace(cr, state);
    Cairo().set_source(cr, pattern);
    Cairo().paint(cr);
    Cairo().restore(cr);
    Cairo().pattern_destroy(pattern);
}

void SetCornerColour(cairo_pattern_t* mesh, int corner, const GfxRGB& rgb) {
    Cairo().mesh_pattern_set_corner_color_rgb(mesh, static_cast<unsigned>(corner), ColourFraction(rgb.r),
                                            ColourFraction(rgb.g), ColourFraction(rgb.b));
}

// A patch's corner colour: the parser keeps its components already scaled
// to GfxColorComp (65536 for 1), as doubles.
GfxColor ColourOfComponents(const double* c, int count) {
    GfxColor colour;
    for (int i = 0; i < count && i < gfxColorMaxComps; ++i) colour.c[i] = static_cast<GfxColorComp>(c[i]);
    return colour;
}

}  // namespace

SurfacePtr DrawShading(const std::array<double, 4>& box, const std::vector<ClipPolygon>& clips,
                       const std::function<void(cairo_t*)>& paint) {
    const double w = box[2] - box[0], h = box[3] - box[1];
    if (!(w > 0) || !(h > 0)) return nullptr;
    const double scale = std::min(1.0, std::sqrt(kMaxShadingPixels / (w * h)));
    SurfacePtr out = NewSurface(CAIRO_FORMAT_ARGB32, static_cast<int>(std::ceil(w * scale)),
                                static_cast<int>(std::ceil(h * scale)));
    if (!out) return nullptr;
    cairo_t* cr = Cairo().create(out.get());
    Cairo().scale(cr, scale, scale);
    Cairo().translate(cr, -box[0], -box[1]);
    for (const ClipPolygon& c : clips)
        if (!c.rings.empty()) ClipToPolygon(cr, c);
    paint(cr);
    Cairo().destroy(cr);
    Cairo().surface_flush(out.get());
    return out;
}

void PaintAxialShading(cairo_t* cr, GfxState* state, GfxAxialShading* shading, double tMin, double tMax) {
    double x0, y0, x1, y1;
    shading->getCoords(&x0, &y0, &x1, &y1);
    double dx0, dy0, dx1, dy1;
    state->transform(x0, y0, &dx0, &dy0);
    state->transform(x1, y1, &dx1, &dy1);
    cairo_pattern_t* gradient = Cairo().pattern_create_linear(dx0, dy0, dx1, dy1);
    AddStops(gradient, shading, tMin, tMax);
    const bool extend = shading->getExtend0() || shading->getExtend1();
    Cairo().pattern_set_extend(gradient, extend ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
    Cairo().set_source(cr, gradient);
    Cairo().paint(cr);
    Cairo().pattern_destroy(gradient);
}

void PaintRadialShading(cairo_t* cr, GfxState* state, GfxRadialShading* shading, double sMin, double sMax) {
    double x0, y0, r0, x1, y1, r1;
    shading->getCoords(&x0, &y0, &r0, &x1, &y1, &r1);
    cairo_pattern_t* gradient = Cairo().pattern_create_radial(x0, y0, r0, x1, y1, r1);
    // The circles' parameter s runs over [0, 1]; its colour is the function's at t0 + s (t1 - t0).
    const double t0 = shading->getDomain0(), t1 = shading->getDomain1();
    AddStops(gradient, shading, t0 + sMin * (t1 - t0), t0 + sMax * (t1 - t0));
    const bool extend = shading->getExtend0() || shading->getExtend1();
    Cairo().pattern_set_extend(gradient, extend ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
    PaintInShadingSpace(cr, state, gradient);
}

void PaintFunctionShading(cairo_t* cr, GfxState* state, GfxFunctionShading* shading) {
    double x0, y0, x1, y1;
    shading->getDomain(&x0, &y0, &x1, &y1);
    if (!(x1 > x0) || !(y1 > y0)) return;
    // The domain sampled on a grid, then drawn through the shading's matrix,
    // smoothed between the samples.
    const int n = kFunctionGridSide;
    SurfacePtr grid = NewSurface(CAIRO_FORMAT_RGB24, n, n);
    if (!grid) return;
    for (int j = 0; j < n; ++j) {
        std::uint32_t* row = SurfaceRow(grid.get(), j);
        for (int i = 0; i < n; ++i) {
            GfxColor colour;
            shading->getColor(x0 + (x1 - x0) * (i + 0.5) / n, y0 + (y1 - y0) * (j + 0.5) / n, &colour);
            const GfxRGB rgb = RgbOf(shading, colour);
            row[i] = PackRgb(ColourByte(rgb.r), ColourByte(rgb.g), ColourByte(rgb.b));
        }
    }
    Cairo().surface_mark_dirty(grid.get());
    Cairo().save(cr);
    EnterShadingSpace(cr, state);
    const double* m = shading->getMatrix();
    cairo_matrix_t matrix;
    Cairo().matrix_init(&matrix, m[0], m[1], m[2], m[3], m[4], m[5]);
    Cairo().transform(cr, &matrix);
    Cairo().translate(cr, x0, y0);
    Cairo().scale(cr, (x1 - x0) / n, (y1 - y0) / n);
    Cairo().rectangle(cr, 0, 0, n, n);
    Cairo().clip(cr);
    Cairo().set_source_surface(cr, grid.get(), 0, 0);
    Cairo().pattern_set_extend(Cairo().get_source(cr), CAIRO_EXTEND_PAD);
    Cairo().pattern_set_filter(Cairo().get_source(cr), CAIRO_FILTER_BILINEAR);
    Cairo().paint(cr);
    Cairo().restore(cr);
}

void PaintGouraudShading(cairo_t* cr, GfxState* state, GfxGouraudTriangleShading* shading) {
    cairo_pattern_t* mesh = Cairo().pattern_create_mesh();
    for (int i = 0; i < shading->getNTriangles(); ++i) {
        double x[3], y[3];
        GfxRGB rgb[3];
        if (shading->isParameterized()) {
            double t[3];
            shading->getTriangle(i, &x[0], &y[0], &t[0], &x[1], &y[1], &t[1], &x[2], &y[2], &t[2]);
            for (int k = 0; k < 3; ++k) {
                GfxColor colour;
                shading->getParameterizedColor(t[k], &colour);
                rgb[k] = RgbOf(shading, colour);
            }
        } else {
            GfxColor c[3];
            shading->getTriangle(i, &x[0], &y[0], &c[0], &x[1], &y[1], &c[1], &x[2], &y[2], &c[2]);
            for (int k = 0; k < 3; ++k) rgb[k] = RgbOf(shading, c[k]);
        }
        Cairo().mesh_pattern_begin_patch(mesh);
        Cairo().mesh_pattern_move_to(mesh, x[0], y[0]);
        Cairo().mesh_pattern_line_to(mesh, x[1], y[1]);
        Cairo().mesh_pattern_line_to(mesh, x[2], y[2]);
        for (int k = 0; k < 3; ++k) SetCornerColour(mesh, k, rgb[k]);
        Cairo().mesh_pattern_end_patch(mesh);
    }
    PaintInShadingSpace(cr, state, mesh);
}

void PaintPatchMeshShading(cairo_t* cr, GfxState* state, GfxPatchMeshShading* shading) {
    cairo_pattern_t* mesh = Cairo().pattern_create_mesh();
    const int comps = shading->getColorSpace()->getNComps();
    for (int i = 0; i < shading->getNPatches(); ++i) {
        const GfxPatch* p = shading->getPatch(i);
        Cairo().mesh_pattern_begin_patch(mesh);
        Cairo().mesh_pattern_move_to(mesh, p->x[0][0], p->y[0][0]);
        Cairo().mesh_pattern_curve_to(mesh, p->x[0][1], p->y[0][1], p->x[0][2], p->y[0][2], p->x[0][3], p->y[0][3]);
        Cairo().mesh_pattern_curve_to(mesh, p->x[1][3], p->y[1][3], p->x[2][3], p->y[2][3], p->x[3][3], p->y[3][3]);
        Cairo().mesh_pattern_curve_to(mesh, p->x[3][2], p->y[3][2], p->x[3][1], p->y[3][1], p->x[3][0], p->y[3][0]);
        Cairo().mesh_pattern_curve_to(mesh, p->x[2][0], p->y[2][0], p->x[1][0], p->y[1][0], p->x[0][0], p->y[0][0]);
        // Corners in the order the sides above visit them.
        const GfxPatch::ColorValue* corners[4] = {&p->color[0][0], &p->color[0][1], &p->color[1][1], &p->color[1][0]};
        for (int k = 0; k < 4; ++k) {
            GfxColor colour;
            if (shading->isParameterized())
                shading->getParameterizedColor(corners[k]->c[0], &colour);
            else
                colour = ColourOfComponents(corners[k]->c, comps);
            SetCornerColour(mesh, k, RgbOf(shading, colour));
        }
        Cairo().mesh_pattern_end_patch(mesh);
    }
    PaintInShadingSpace(cr, state, mesh);
}

}  // namespace lexaro
