#include "pictures/TextAreaCover.h"

#include "pictures/ShapePreparation.h"

namespace lexaro {

PageGraphic TextAreaCover(double left, double top, double width, double height,
                          const std::array<unsigned char, 3>& colour, int pageNumber, double pageWidth,
                          double pageHeight) {
    PageGraphic g;
    g.pageNumber = pageNumber;
    g.pageWidth = pageWidth;
    g.pageHeight = pageHeight;
    g.ctm = {1, 0, 0, 1, 0, 0};
    g.isShape = true;
    g.filled = true;
    g.stroked = false;
    g.fillRgb = colour;
    g.strokeRgb = colour;
    g.overPaint = true;
    const float x0 = static_cast<float>(left), y0 = static_cast<float>(top);
    const float x1 = static_cast<float>(left + width), y1 = static_cast<float>(top + height);
    const PointF corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    for (int i = 0; i < 4; ++i) {
        PathSegment s;
        s.kind = i == 0 ? PathSegment::kMove : PathSegment::kLine;
        s.points[0] = corners[i];
        s.pointCount = 1;
        s.closes = i == 3;
        g.segments.push_back(s);
    }
    MeasureBox(g);
    return g;
}

}  // namespace lexaro
