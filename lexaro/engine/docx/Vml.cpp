/*
 * Turns a page's pictures and shapes into VML runs. EmitPageGraphics walks the records in order,
 * gives each a stacking number and hands it to the shape or the picture writer, which place it
 * absolutely on the page. Shapes become a group with one path in twentieths of a point; pictures
 * become a shape pointing at an image relationship, so the relationship id must be set beforehand.
 * WriteInlinePicture shares the picture run but gives only a size, so the picture flows with the
 * text.
 */
#include <cmath>
#include <string>

#include "base/DecimalText.h"
#include "docx/DashPreset.h"
#include "docx/PictureRegistry.h"
#include "docx/Vml.h"
#include "pictures/PicturePreparation.h"
#include "pictures/ShapePreparation.h"

namespace lexaro {

namespace {

// Two digits per channel, high half first: {255, 128, 0} gives "#FF8000".
std::string Hex(const std::array<unsigned char, 3>& rgb) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text = "#";
    for (unsigned char c : rgb) {
        text += kDigits[c >> 4];
        text += kDigits[c & 15];
    }
    return text;
}

// margin-left, margin-top, width, height in points with two decimals; leftKey
// names the first ("margin-left:" or "left:").
void AppendBox(std::string& style, const char* leftKey, const char* topKey, double left, double top, double width,
               double height) {
    style += leftKey;
    AppendFixed(style, left, 2);
    style += "pt;";
    style += topKey;
    AppendFixed(style, top, 2);
    style += "pt;width:";
    AppendFixed(style, width, 2);
    style += "pt;height:";
    AppendFixed(style, height, 2);
    // No semicolon after the last value: callers add one before any further property.
    style += "pt";
}

std::string PictureStyle(const PageGraphic& g, int zIndex) {
    std::string style = "position:absolute;";
    AppendBox(style, "margin-left:", "margin-top:", g.left, g.top, g.width, g.height);
    style += ';';
    if (g.rotation > 0) {
        style += "rotation:";
        AppendInteger(style, static_cast<int>(g.rotation));
        style += ';';
    }
    if (g.flipY) style += "flip:y;";
    style += "z-index:";
    AppendInteger(style, zIndex);
    style += ";mso-position-horizontal-relative:page;mso-position-vertical-relative:page";
    return style;
}

// " m" or " l" and the point in twentieths of a point, whole.
void AppendPathPoint(std::string& path, const char* command, const PointF& p) {
    // Page points times 20: (72, 100.5) with " m" appends " m1440,2010".
    path += command;
    AppendFixed(path, p.x * 20.0, 0);
    path += ',';
    AppendFixed(path, p.y * 20.0, 0);
}

std::string PairText(double a, double b) {
    std::string text;
    AppendFixed(text, a, 0);
    text += ',';
    AppendFixed(text, b, 0);
    return text;
}

// The picture's run: one VML shape of this style showing its image.
void WritePictureShape(const PageGraphic& g, const std::string& style, XmlWriter& xml) {
    xml.start("w:r");
    xml.start("w:pict");
    xml.start("v:shape");
    xml.attr("type", "#_x0000_t75");
    // A picture has no outline: without this, readers draw the shape's
    // default black stroke around it.
    xml.attr("stroked", "f");
    xml.attr("style", style);
    xml.start("v:imagedata");
    xml.attr("o:title", g.mediaName);
    xml.attr("r:id", g.relationshipId);
    // Shares cut off each side, in 65536ths ("f"), as readers crop pictures.
    const char* const sides[] = {"cropleft", "croptop", "cropright", "cropbottom"};
    for (int k = 0; k < 4; ++k) {
        // A side with no cut gets no attribute; a quarter cut off, 0.25, becomes "16384f".
        if (g.crop[k] <= 0) continue;
        std::string share;
        AppendInteger(share, static_cast<int>(std::lround(g.crop[k] * 65536)));
        share += 'f';
        xml.attr(sides[k], share);
    }
    xml.end();
    xml.end();
    xml.end();
    xml.end();
}

void WritePictureVml(const PageGraphic& g, int zIndex, XmlWriter& xml) {
    if (g.width == 0 && g.height == 0) return;
    if (g.relationshipId.empty()) return;  // not in the package: nothing to point at
    WritePictureShape(g, PictureStyle(g, zIndex), xml);
}

// A path with nothing to draw comes back as the bare end mark "e", which WriteShapeVml takes as
// the sign to write no shape. Segments marked skip leave no trace, not even their close.
std::string ShapePath(const PageGraphic& g) {
    if (g.shapeBox[0] == kNoShapePoint || g.shapeBox[1] == kNoShapePoint) return "e";
    std::string path;
    for (const PathSegment& s : g.segments) {
        if (!s.skip) {
            // A curve with fewer than three points falls through to the next branch and is drawn
            // as a line to its first point, if it has one.
            if (s.kind == PathSegment::kCurve && s.pointCount >= 3) {
                // A curve stays a curve: its two control points and its end.
                AppendPathPoint(path, " c", s.points[0]);
                for (int k = 1; k < 3; ++k) {
                    path += ',';
                    AppendFixed(path, s.points[k].x * 20.0, 0);
                    path += ',';
                    AppendFixed(path, s.points[k].y * 20.0, 0);
                }
            } else if (s.pointCount >= 1) {
                // No blank between a command and its first number: LibreOffice
                // reads "m 6800,7838" wrongly and collapses the shape.
                AppendPathPoint(path, s.kind == PathSegment::kMove ? " m" : " l", s.points[0]);
            }
            if (s.closes) path += " x";
        }
    }
    path += 'e';
    return path;
}

// The dash pattern in line widths (a hairline's in points).
std::string DashStyle(const PageGraphic& g) {
    // Dash lengths are in the graphic's own units, so they are scaled by the matrix first: a dash
    // of 3 at scale 2 with a 1.5 point line is 4 line widths. A hairline has no width to divide
    // by, so its dashes are scaled by the square root of the matrix's determinant instead.
    const double scale = std::fabs(g.ctm[0]);
    std::vector<double> widths;
    for (double d : g.dash)
        widths.push_back(g.strokeWeight > 0 ? d * scale / g.strokeWeight
                                            : d * std::sqrt(std::fabs(g.ctm[0] * g.ctm[3] - g.ctm[1] * g.ctm[2])));
    return DashPreset(widths);
}

// Path points are page coordinates in twentieths, so group and shape both take the box's corner as
// coordorigin and its size times 20 as coordsize; the path then lands where the page has it. A box
// 100 points wide at left 72 has coordsize 2000 and origin 1440 across. The factor must stay the
// same here, in AppendPathPoint and in ShapePath, or the drawing shifts or changes size.
void WriteShapeVml(const PageGraphic& g, int zIndex, XmlWriter& xml) {
    const std::string path = ShapePath(g);
    if (path == "e") return;
    const double left = g.shapeBox[0], top = g.shapeBox[1], width = g.shapeBox[2], height = g.shapeBox[3];
    const std::string coordsize = PairText(width * 20, height * 20);
    const std::string coordorigin = PairText(left * 20, top * 20);
    xml.start("w:r");
    xml.start("w:pict");
    xml.start("v:group");
    xml.attr("coordsize", coordsize);
    xml.attr("coordorigin", coordorigin);
    std::string groupStyle = "position:absolute;";
    AppendBox(groupStyle, "margin-left:", "margin-top:", left, top, width, height);
    groupStyle += ";mso-position-horizontal-relative:page;mso-position-vertical-relative:page;z-index:";
    AppendInteger(groupStyle, zIndex);
    xml.attr("style", groupStyle);
    xml.start("v:shape");
    xml.attr("path", path);
    std::string shapeStyle = "position:absolute;";
    AppendBox(shapeStyle, "left:", "top:", left * 20, top * 20, width * 20, height * 20);
    xml.attr("style", shapeStyle);
    xml.attr("coordorigin", coordorigin);
    xml.attr("coordsize", coordsize);
    // With neither fill nor stroke the shape would be invisible, so it gets an outline.
    const bool stroked = g.stroked || !g.filled;
    xml.attr("filled", g.filled ? "t" : "f");
    xml.attr("stroked", stroked ? "t" : "f");
    if (g.filled) xml.attr("fillcolor", Hex(g.fillRgb));
    if (stroked) {
        xml.attr("strokeweight", FixedText(g.strokeWeight, 2) + "pt");
        xml.attr("strokecolor", Hex(g.strokeRgb));
    }
    xml.empty("v:path", {{"arrowok", "t"}});
    if (g.filled && g.fillOpacity < 1) xml.empty("v:fill", {{"opacity", FixedText(g.fillOpacity, 2)}});
    const std::string dash = stroked ? DashStyle(g) : std::string();
    // v:stroke is written only when it has something to say: a dash pattern or an opacity below 1.
    const bool dashed = !dash.empty(), seeThrough = stroked && g.strokeOpacity < 1;
    if (dashed || seeThrough) {
        xml.start("v:stroke");
        if (dashed) xml.attr("dashstyle", dash);
        if (seeThrough) xml.attr("opacity", FixedText(g.strokeOpacity, 2));
        xml.end();
    }
    xml.end();  // v:shape
    xml.empty("w10:wrap", {{"type", "none"}});
    xml.end();  // v:group
    xml.end();  // w:pict
    xml.end();  // w:r
}

}  // namespace

void WriteInlinePicture(const PageGraphic& g, XmlWriter& xml) {
    if (g.relationshipId.empty()) return;
    std::string style = "width:";
    AppendFixed(style, g.width, 2);
    style += "pt;height:";
    AppendFixed(style, g.height, 2);
    style += "pt";
    WritePictureShape(g, style, xml);
}

void EmitPageGraphics(const std::vector<PageGraphic>& graphics, XmlWriter& xml, const std::vector<char>& hidden) {
    for (std::size_t i = 0; i < graphics.size(); ++i) {
        const PageGraphic& g = graphics[i];
        // Later records lie above earlier ones, all below the text.
        const int zIndex = g.zIndex + static_cast<int>(i);
        // The number is taken before this test, so skipped records still use up their index and
        // the others keep their order. hidden may be shorter than graphics; records past its end
        // count as not hidden.
        if (g.isSoftMask || (i < hidden.size() && hidden[i])) continue;
        if (g.isShape)
            WriteShapeVml(g, zIndex, xml);
        else
            WritePictureVml(g, zIndex, xml);
    }
}

}  // namespace lexaro
