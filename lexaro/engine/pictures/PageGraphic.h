#pragma once

#include <array>
#include <string>
#include <vector>

namespace lexaro {

// A point of the device space: points from the page's top-left corner, y down.
struct PointF {
    float x = 0;
    float y = 0;
};

// One path-construction step in device space.
struct PathSegment {
    enum Kind { kMove = 0, kLine = 1, kCurve = 2 };
    std::array<PointF, 3> points{};  // a move or line uses one; a curve two controls, then its end
    int pointCount = 0;
    int kind = kMove;
    bool closes = false;  // the subpath is closed after this segment
    bool clip = false;    // the path ending here was made a clipping path
    bool skip = false;    // left out of the shape by PrepareShape
};

// One clipping path in force: its rings in device space and their bounding box.
struct ClipPolygon {
    std::vector<std::vector<PointF>> rings;
    bool evenOdd = false;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;

    double width() const { return xMax - xMin; }
    double height() const { return yMax - yMin; }
};

constexpr int kFirstZIndex = -251661312;  // F0FFF400: below the text
constexpr std::size_t kMaxClipPolygons = 32;
constexpr double kNoShapePoint = 99999.9;

// One picture or vector shape of a page, in painting order.
struct PageGraphic {
    // Picture
    double pixelWidth = 0;
    double pixelHeight = 0;
    double bitsPerComponent = 0;
    std::string filePath;
    std::string mediaName;
    std::string relationshipId;
    // The same picture wherever it is used: its PDF object (and how it was
    // drawn), empty where only the decoded bytes can tell (inline images,
    // pictures cut or merged with a mask).
    std::string sourceKey;
    int pageNumber = 0;
    int pageVisit = 0;  // how often this page was displayed before in the job
    double pageWidth = 0;   // points
    double pageHeight = 0;  // points
    double pageRotate = 0;
    std::array<double, 6> ctm{};
    std::array<double, 4> clipBox{};  // x min, y min, x max, y max
    std::vector<ClipPolygon> clipPolygons;
    bool isSoftMask = false;
    bool nextIsSoftMask = false;
    bool hasTransparency = false;
    bool isPatternTile = false;
    bool hasOwnPlacement = false;
    double left = 0, top = 0, width = 0, height = 0;
    double rotation = 0;  // degrees clockwise, [0, 360)
    bool flipY = false;
    // Shares of the picture a rectangular clip hides: left, top, right,
    // bottom; left..height above are the part shown.
    std::array<double, 4> crop{};
    int zIndex = kFirstZIndex;

    // Shape
    bool isShape = false;
    bool filled = false;
    bool stroked = false;   // a filled shape is stroked too after "B", "b", "B*", "b*"
    bool evenOdd = false;   // filled by the even-odd rule
    bool overPaint = false;  // something painted before lies under it
    double fillOpacity = 1;    // the fill's alpha, from the fill opacity and a soft mask
    double strokeOpacity = 1;
    std::array<unsigned char, 3> strokeRgb{};
    std::array<unsigned char, 3> fillRgb{};
    double strokeWeight = 0;
    std::vector<double> dash;
    std::vector<PathSegment> segments;
    std::array<double, 4> shapeBox{};  // left, top, width, height
};

}  // namespace lexaro
