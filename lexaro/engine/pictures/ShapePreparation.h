#pragma once

#include <array>

#include "pictures/PageGraphic.h"

namespace lexaro {

constexpr int kCurveSteps = 64;

// The cubic Bezier from p0 through p1, p2 to p3 at t = i / 63, i = 0..63,
// evaluated in single precision.
std::array<PointF, kCurveSteps> FlattenCurve(PointF p0, PointF p1, PointF p2, PointF p3);

// The box, over the points that are not skipped, of the shape (left, top,
// width, height); kNoShapePoint as left and top when no point is left.
void MeasureBox(PageGraphic& shape);

// Marks page-background rectangles (white ones on the empty page, black
// page-sized ones) and clip rectangles as skipped
// and measures the shape's box over the points that are left.
void PrepareShape(PageGraphic& shape);

// Calls visit(point) for every point the shape draws, curves flattened, and
// visitSegment(segment) before the points of each segment that is not skipped.
template <class SegmentFn, class PointFn>
void ForEachShapePoint(const PageGraphic& shape, SegmentFn&& visitSegment, PointFn&& visit) {
    PointF current;
    for (const PathSegment& s : shape.segments) {
        if (!s.skip) {
            visitSegment(s);
            if (s.kind == PathSegment::kCurve && s.pointCount >= 3) {
                for (const PointF& p : FlattenCurve(current, s.points[0], s.points[1], s.points[2])) visit(p);
            } else if (s.pointCount >= 1) {
                visit(s.points[0]);
            }
        }
        if (s.pointCount >= 1) current = s.points[s.pointCount - 1];
    }
}

}  // namespace lexaro
