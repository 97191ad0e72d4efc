#include "pictures/PicturePlacement.h"

#include <algorithm>
#include <cmath>

namespace lexaro {

namespace {

struct Pt {
    double x, y;
};

Pt Map(const std::array<double, 6>& m, double x, double y) {
    return {m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]};
}

bool DiffersBy(double a, double b, double tolerance) { return std::fabs(a - b) > tolerance; }

constexpr double kClipTolerance = 2.0;
// Bounds the clipped picture's memory: a tiny placement of a huge image
// would otherwise ask for a canvas of gigapixels.
constexpr double kMaxCutSide = 8192.0;

}  // namespace

void ClipToPolygon(cairo_t* cr, const ClipPolygon& clip) {
    Cairo().new_path(cr);
    for (const auto& ring : clip.rings) {
        Cairo().move_to(cr, ring[0].x, ring[0].y);
        for (std::size_t i = 1; i < ring.size(); ++i) Cairo().line_to(cr, ring[i].x, ring[i].y);
        Cairo().close_path(cr);
    }
    Cairo().set_fill_rule(cr, clip.evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    Cairo().clip(cr);
}

void PlacePicture(PageGraphic& g) {
    const Pt p0 = Map(g.ctm, 0, 0), p1 = Map(g.ctm, 1, 0), p2 = Map(g.ctm, 1, 1);
    g.width = std::hypot(p1.x - p0.x, p1.y - p0.y);
    g.height = std::hypot(p2.x - p1.x, p2.y - p1.y);
    const double cx = (p0.x + p2.x) / 2, cy = (p0.y + p2.y) / 2;
    g.left = cx - g.width / 2;
    g.top = cy - g.height / 2;
    double r = std::atan2(p1.y - p0.y, p1.x - p0.x) * 180.0 / M_PI;
    if (r < 0) r += 360;
    if (r >= 360) r -= 360;
    g.rotation = r;
    g.flipY = (p2.y - p1.y) * (p1.x - p0.x) - (p1.y - p0.y) * (p2.x - p1.x) > 0;
    if (g.flipY) g.rotation = 360 - g.rotation;
    if (g.rotation >= 360) g.rotation -= 360;
}

std::vector<const ClipPolygon*> ClipsThatCut(const PageGraphic& g) {
    // The picture's box on the page, from its four corners.
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const Pt& p : {Map(g.ctm, 0, 0), Map(g.ctm, 1, 0), Map(g.ctm, 0, 1), Map(g.ctm, 1, 1)}) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    std::vector<const ClipPolygon*> cuts;
    for (const ClipPolygon& c : g.clipPolygons) {
        if (c.rings.empty()) continue;
        const bool pageSized =
            !DiffersBy(c.width(), g.pageWidth, kClipTolerance) && !DiffersBy(c.height(), g.pageHeight, kClipTolerance);
        // A clip whose box holds the picture's box cuts nothing off, whatever its shape's aspect.
        const bool holdsPicture = c.xMin <= x0 + kClipTolerance && c.yMin <= y0 + kClipTolerance &&
                                  c.xMax >= x1 - kClipTolerance && c.yMax >= y1 - kClipTolerance;
        if (!pageSized && !holdsPicture) cuts.push_back(&c);
    }
    return cuts;
}

namespace {

// A ring of four corners (a fifth may close it) whose sides run along the axes.
bool IsUprightRectangle(const ClipPolygon& c) {
    if (c.rings.size() != 1) return false;
    const std::vector<PointF>& ring = c.rings.front();
    if (ring.size() < 4 || ring.size() > 5) return false;
    for (const PointF& p : ring) {
        const bool onX = std::fabs(p.x - c.xMin) < kClipTolerance || std::fabs(p.x - c.xMax) < kClipTolerance;
        const bool onY = std::fabs(p.y - c.yMin) < kClipTolerance || std::fabs(p.y - c.yMax) < kClipTolerance;
        if (!onX || !onY) return false;
    }
    return true;
}

}  // namespace

bool CropToRectangles(PageGraphic& g, const std::vector<const ClipPolygon*>& clips) {
    if (g.rotation != 0 || g.flipY || g.width <= 0 || g.height <= 0) return false;
    double x0 = std::max(g.left, g.clipBox[0]), y0 = std::max(g.top, g.clipBox[1]);
    double x1 = std::min(g.left + g.width, g.clipBox[2]), y1 = std::min(g.top + g.height, g.clipBox[3]);
    for (const ClipPolygon* c : clips) {
        if (!IsUprightRectangle(*c)) return false;
        x0 = std::max(x0, c->xMin);
        y0 = std::max(y0, c->yMin);
        x1 = std::min(x1, c->xMax);
        y1 = std::min(y1, c->yMax);
    }
    if (x1 - x0 < 1 || y1 - y0 < 1) return false;
    g.crop = {(x0 - g.left) / g.width, (y0 - g.top) / g.height, (g.left + g.width - x1) / g.width,
              (g.top + g.height - y1) / g.height};
    g.left = x0;
    g.top = y0;
    g.width = x1 - x0;
    g.height = y1 - y0;
    return true;
}

SurfacePtr CutToClips(cairo_surface_t* picture, PageGraphic& g, const std::vector<const ClipPolygon*>& clips) {
    const int pw = SurfaceWidth(picture), ph = SurfaceHeight(picture);
    if (pw <= 1 || ph <= 1 || g.width <= 0 || g.height <= 0) return nullptr;
    // The clip box of the record, narrowed to the clips that cut.
    double x0 = g.clipBox[0], y0 = g.clipBox[1], x1 = g.clipBox[2], y1 = g.clipBox[3];
    for (const ClipPolygon* c : clips) {
        x0 = std::max(x0, c->xMin);
        y0 = std::max(y0, c->yMin);
        x1 = std::min(x1, c->xMax);
        y1 = std::min(y1, c->yMax);
    }
    if (x1 - x0 < 1 || y1 - y0 < 1) return nullptr;
    double scale = std::max(pw / g.width, ph / g.height);
    scale = std::min(scale, kMaxCutSide / std::max(x1 - x0, y1 - y0));
    SurfacePtr out = NewSurface(CAIRO_FORMAT_ARGB32, static_cast<int>(std::ceil((x1 - x0) * scale)),
                                static_cast<int>(std::ceil((y1 - y0) * scale)));
    if (!out) return nullptr;

    cairo_t* cr = Cairo().create(out.get());
    Cairo().scale(cr, scale, scale);
    Cairo().translate(cr, -x0, -y0);
    for (const ClipPolygon* c : clips) ClipToPolygon(cr, *c);
    // Image samples to the unit square (first row at the top), then the ctm.
    cairo_matrix_t ctm;
    Cairo().matrix_init(&ctm, g.ctm[0], g.ctm[1], g.ctm[2], g.ctm[3], g.ctm[4], g.ctm[5]);
    Cairo().transform(cr, &ctm);
    Cairo().translate(cr, 0, 1);
    Cairo().scale(cr, 1.0 / pw, -1.0 / ph);
    Cairo().set_source_surface(cr, picture, 0, 0);
    Cairo().pattern_set_extend(Cairo().get_source(cr), CAIRO_EXTEND_NONE);
    Cairo().paint(cr);
    Cairo().destroy(cr);
    Cairo().surface_flush(out.get());

    g.left = x0;
    g.top = y0;
    g.width = x1 - x0;
    g.height = y1 - y0;
    g.rotation = 0;
    g.flipY = false;  // the ctm above already drew the picture the way the page shows it
    g.pixelWidth = SurfaceWidth(out.get());
    g.pixelHeight = SurfaceHeight(out.get());
    return out;
}

}  // namespace lexaro
