#include <string>

#include "docx/PictureRegistry.h"
#include "docx/Vml.h"
#include "pictures/PicturePreparation.h"
#include "pictures/ShapePreparation.h"

namespace lexaro {

namespace {

std::string Hex(const std::array<unsigned char, 3>& rgb) { return Format("#%02X%02X%02X", rgb[0], rgb[1], rgb[2]); }

std::string PictureStyle(const PageGraphic& g, int zIndex) {
    std::string style = "position:absolute;";
    style += Format("margin-left:%0.2fpt;margin-top:%0.2fpt;width:%0.2fpt;height:%0.2fpt;", g.left, g.top, g.width,
                    g.height);
    if (g.rotation > 0) style += Format("rotation:%d;", static_cast<int>(g.rotation));
    if (g.flipY) style += "flip:y;";
    style += Format("z-index:%d;mso-position-horizontal-relative:page;mso-position-vertical-relative:page", zIndex);
    return style;
}

void WritePictureVml(const PageGraphic& g, int zIndex, XmlWriter& xml) {
    if (g.width == 0 && g.height == 0) return;
    if (g.relationshipId.empty()) return;  // not in the package: nothing to point at
    xml.start("w:r");
    xml.start("w:pict");
    xml.start("v:shape");
    xml.attr("type", "#_x0000_t75");
    // A picture has no outline: without this, readers draw the shape's
    // default black stroke around it.
    xml.attr("stroked", "f");
    xml.attr("style", PictureStyle(g, zIndex));
    xml.start("v:imagedata");
    xml.attr("o:title", g.mediaName);
    xml.attr("r:id", g.relationshipId);
    xml.end();
    xml.end();
    xml.end();
    xml.end();
}

std::string ShapePath(const PageGraphic& g) {
    if (g.shapeBox[0] == kNoShapePoint || g.shapeBox[1] == kNoShapePoint) return "e";
    std::string path;
    PointF current;
    for (const PathSegment& s : g.segments) {
        if (!s.skip) {
            if (s.kind == PathSegment::kCurve && s.pointCount >= 3) {
                for (const PointF& p : FlattenCurve(current, s.points[0], s.points[1], s.points[2]))
                    path += Format(" l%0.0f,%0.0f", p.x * 20.0, p.y * 20.0);
            } else if (s.pointCount >= 1) {
                // No blank between a command and its first number: LibreOffice
                // reads "m 6800,7838" wrongly and collapses the shape.
                path += Format(s.kind == PathSegment::kMove ? " m%0.0f,%0.0f" : " l%0.0f,%0.0f",
                               s.points[0].x * 20.0, s.points[0].y * 20.0);
            }
            if (s.closes) path += " x";
        }
        if (s.pointCount >= 1) current = s.points[s.pointCount - 1];
    }
    return path + "e";
}

std::string DashStyle(const std::vector<double>& dash) {
    std::string text;
    for (double d : dash) text += Format("%f ", d);
    if (!text.empty()) text.pop_back();
    return text;
}

void WriteShapeVml(const PageGraphic& g, int zIndex, XmlWriter& xml) {
    const std::string path = ShapePath(g);
    if (path == "e") return;
    const double left = g.shapeBox[0], top = g.shapeBox[1], width = g.shapeBox[2], height = g.shapeBox[3];
    const std::string coordsize = Format("%0.0f,%0.0f", width * 20, height * 20);
    const std::string coordorigin = Format("%0.0f,%0.0f", left * 20, top * 20);
    xml.start("w:r");
    xml.start("w:pict");
    xml.start("v:group");
    xml.attr("coordsize", coordsize);
    xml.attr("coordorigin", coordorigin);
    xml.attr("style", "position:absolute;" +
                          Format("margin-left:%0.2fpt;margin-top:%0.2fpt;width:%0.2fpt;height:%0.2fpt", left, top,
                                 width, height) +
                          Format(";mso-position-horizontal-relative:page;mso-position-vertical-relative:page;z-index:%d",
                                 zIndex));
    xml.start("v:shape");
    xml.attr("path", path);
    xml.attr("style", Format("position:absolute;left:%0.2fpt;top:%0.2fpt;width:%0.2fpt;height:%0.2fpt", left * 20,
                             top * 20, width * 20, height * 20));
    xml.attr("coordorigin", coordorigin);
    xml.attr("coordsize", coordsize);
    const bool stroked = g.stroked || !g.filled;
    xml.attr("filled", g.filled ? "t" : "f");
    xml.attr("stroked", stroked ? "t" : "f");
    if (g.filled) xml.attr("fillcolor", Hex(g.fillRgb));
    if (stroked) {
        xml.attr("strokeweight", Format("%.2fpt", g.strokeWeight));
        xml.attr("strokecolor", Hex(g.strokeRgb));
    }
    xml.empty("v:path", {{"arrowok", "t"}});
    if (g.filled && g.fillOpacity < 1) xml.empty("v:fill", {{"opacity", Format("%.2f", g.fillOpacity)}});
    const bool dashed = !g.dash.empty(), seeThrough = stroked && g.strokeOpacity < 1;
    if (dashed || seeThrough) {
        xml.start("v:stroke");
        if (dashed) xml.attr("dashstyle", DashStyle(g.dash));
        if (seeThrough) xml.attr("opacity", Format("%.2f", g.strokeOpacity));
        xml.end();
    }
    xml.end();  // v:shape
    xml.empty("w10:wrap", {{"type", "none"}});
    xml.end();  // v:group
    xml.end();  // w:pict
    xml.end();  // w:r
}

}  // namespace

void EmitPageGraphics(const std::vector<PageGraphic>& graphics, XmlWriter& xml) {
    for (std::size_t i = 0; i < graphics.size(); ++i) {
        const PageGraphic& g = graphics[i];
        // Later records lie above earlier ones, all below the text.
        const int zIndex = g.zIndex + static_cast<int>(i);
        if (g.isSoftMask) continue;
        if (g.isShape)
            WriteShapeVml(g, zIndex, xml);
        else
            WritePictureVml(g, zIndex, xml);
    }
}

}  // namespace lexaro
