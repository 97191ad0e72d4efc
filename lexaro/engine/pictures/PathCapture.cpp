#include "pictures/PathCapture.h"

#include <GfxState.h>

#include <algorithm>
#include <cmath>

#include "pictures/ShapePreparation.h"

namespace lexaro {

namespace {

PointF Transform(const double* m, double x, double y) {
    return {static_cast<float>(m[0] * x + m[2] * y + m[4]), static_cast<float>(m[1] * x + m[3] * y + m[5])};
}

PathSegment Segment(int kind, PointF p) {
    PathSegment s;
    s.kind = kind;
    s.points[0] = p;
    s.pointCount = 1;
    return s;
}

void AppendSubpath(const GfxSubpath& sub, const double* ctm, std::vector<PathSegment>& out) {
    const int n = sub.getNumPoints();
    if (n < 1) return;
    const std::size_t first = out.size();
    out.push_back(Segment(PathSegment::kMove, Transform(ctm, sub.getX(0), sub.getY(0))));
    for (int i = 1; i < n; ++i) {
        if (sub.getCurve(i) && i + 2 < n) {
            PathSegment s;
            s.kind = PathSegment::kCurve;
            s.pointCount = 3;
            for (int k = 0; k < 3; ++k) s.points[k] = Transform(ctm, sub.getX(i + k), sub.getY(i + k));
            out.push_back(s);
            i += 2;
        } else {
            out.push_back(Segment(PathSegment::kLine, Transform(ctm, sub.getX(i), sub.getY(i))));
        }
    }
    if (!sub.isClosed()) return;
    const bool backToStart = n > 1 && sub.getX(n - 1) == sub.getX(0) && sub.getY(n - 1) == sub.getY(0);
    if (backToStart && out.back().kind == PathSegment::kLine && out.size() - first > 2) out.pop_back();
    out.back().closes = true;
}

}  // namespace

std::vector<PathSegment> CaptureSegments(const GfxPath& path, const double* ctm) {
    std::vector<PathSegment> out;
    for (int i = 0; i < path.getNumSubpaths(); ++i) AppendSubpath(*path.getSubpath(i), ctm, out);
    // A degenerate or overflowing matrix gives points with no place on the page.
    for (const PathSegment& s : out)
        for (int k = 0; k < s.pointCount; ++k)
            if (!std::isfinite(s.points[k].x) || !std::isfinite(s.points[k].y)) return {};
    return out;
}

ClipPolygon CaptureClipPolygon(const GfxPath& path, const double* ctm, bool evenOdd) {
    ClipPolygon poly;
    poly.evenOdd = evenOdd;
    bool any = false;
    for (int i = 0; i < path.getNumSubpaths(); ++i) {
        const GfxSubpath& sub = *path.getSubpath(i);
        std::vector<PointF> ring;
        for (int k = 0; k < sub.getNumPoints(); ++k) {
            const PointF p = Transform(ctm, sub.getX(k), sub.getY(k));
            if (sub.getCurve(k) && k + 2 < sub.getNumPoints() && !ring.empty()) {
                const auto steps = FlattenCurve(ring.back(), p, Transform(ctm, sub.getX(k + 1), sub.getY(k + 1)),
                                                Transform(ctm, sub.getX(k + 2), sub.getY(k + 2)));
                ring.insert(ring.end(), steps.begin() + 1, steps.end());
                k += 2;
            } else {
                ring.push_back(p);
            }
        }
        for (const PointF& p : ring) {
            if (!any) {
                poly.xMin = poly.xMax = p.x;
                poly.yMin = poly.yMax = p.y;
                any = true;
            }
            poly.xMin = std::min<double>(poly.xMin, p.x);
            poly.yMin = std::min<double>(poly.yMin, p.y);
            poly.xMax = std::max<double>(poly.xMax, p.x);
            poly.yMax = std::max<double>(poly.yMax, p.y);
        }
        if (ring.size() >= 3) poly.rings.push_back(std::move(ring));
    }
    return poly;
}

}  // namespace lexaro
