#include "pictures/ShapePreparation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace lexaro {

std::array<PointF, kCurveSteps> FlattenCurve(PointF p0, PointF p1, PointF p2, PointF p3) {
    std::array<PointF, kCurveSteps> out;
    for (int i = 0; i < kCurveSteps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(kCurveSteps - 1);
        const float u = 1.0f - t;
        const float a = u * u * u, b = 3.0f * u * u * t, c = 3.0f * u * t * t, d = t * t * t;
        out[i].x = a * p0.x + b * p1.x + c * p2.x + d * p3.x;
        out[i].y = a * p0.y + b * p1.y + c * p2.y + d * p3.y;
    }
    return out;
}

namespace {

bool IsRgb(const std::array<unsigned char, 3>& rgb, unsigned char r, unsigned char g, unsigned char b) {
    return rgb[0] == r && rgb[1] == g && rgb[2] == b;
}

// A move and three lines of which the last closes: a rectangle as "re" builds it.
bool IsRectangleAt(const std::vector<PathSegment>& s, std::size_t i) {
    return s[i].kind == PathSegment::kMove && s[i + 3].kind == PathSegment::kLine && s[i + 3].closes;
}

bool IsWhite(const std::array<unsigned char, 3>& rgb) { return IsRgb(rgb, 0xFF, 0xFF, 0xFF); }

// A white rectangle on the empty page, and a black one about the size of the
// page, are the page's background: drawing them would hide nothing but the
// text. A white one over something painted before covers it and is kept.
bool IsBackgroundRectangle(const PageGraphic& shape, std::size_t i) {
    const PathSegment& a = shape.segments[i];
    const PathSegment& c = shape.segments[i + 2];
    const int w = static_cast<int>(std::fabs(a.points[0].x - c.points[0].x));
    const int h = static_cast<int>(std::fabs(a.points[0].y - c.points[0].y));
    const int dw = static_cast<int>(std::fabs(w - shape.pageWidth));
    const int dh = static_cast<int>(std::fabs(h - shape.pageHeight));
    const bool stroked = shape.stroked || !shape.filled;
    const bool whiteInk = (!shape.filled || IsWhite(shape.fillRgb)) && (!stroked || IsWhite(shape.strokeRgb));
    if (whiteInk && !shape.overPaint) return true;
    return shape.filled && !shape.stroked && dw < 10 && dh < 10 && IsRgb(shape.fillRgb, 0, 0, 0);
}

void SkipFour(std::vector<PathSegment>& s, std::size_t i) {
    for (std::size_t k = i; k < i + 4; ++k) s[k].skip = true;
}

void FilterRectangles(PageGraphic& shape) {
    std::vector<PathSegment>& s = shape.segments;
    if (s.size() <= 3) return;
    std::size_t i = 0;
    while (i + 3 < s.size()) {
        if (s[i + 3].clip || (IsRectangleAt(s, i) && IsBackgroundRectangle(shape, i))) {
            SkipFour(s, i);
            i += 4;
        } else {
            ++i;
        }
    }
}

}  // namespace

void MeasureBox(PageGraphic& shape) {
    double xMin = kNoShapePoint, yMin = kNoShapePoint, xMax = 0, yMax = 0;
    ForEachShapePoint(
        shape, [](const PathSegment&) {},
        [&](const PointF& p) {
            xMin = std::min<double>(xMin, p.x);
            yMin = std::min<double>(yMin, p.y);
            xMax = std::max<double>(xMax, p.x);
            yMax = std::max<double>(yMax, p.y);
        });
    shape.shapeBox = {xMin, yMin, xMax - xMin, yMax - yMin};
}

void PrepareShape(PageGraphic& shape) {
    FilterRectangles(shape);
    MeasureBox(shape);
}

}  // namespace lexaro
