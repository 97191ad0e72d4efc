#include "docx/RotatedTextBox.h"

#include <cmath>
#include <utility>

namespace lexaro {

namespace {

// font sizes: the box's line height, and the baseline's distance from its top.
constexpr double kBoxLineHeight = 1.25;
constexpr double kBoxBaseline = 0.95;
// font sizes: room added after the line so a wider substitute face does not wrap.
constexpr double kBoxSlack = 2;

}  // namespace

TextBoxPlacement PlaceRotatedLine(const RotatedLine& line) {
    TextBoxPlacement box;
    const double size = line.fontSize > 0 ? line.fontSize : 1;
    box.width = line.length + kBoxSlack * size;
    box.height = kBoxLineHeight * size;
    box.lineHeight = box.height;
    int rotation = static_cast<int>(std::lround(line.angle)) % 360;
    if (rotation < 0) rotation += 360;
    box.rotation = rotation;
    // The baseline's start, seen from the box's centre before and after the turn.
    const double vx = -box.width / 2, vy = kBoxBaseline * size - box.height / 2;
    const double phi = rotation * M_PI / 180;
    const double rx = vx * std::cos(phi) - vy * std::sin(phi);
    const double ry = vx * std::sin(phi) + vy * std::cos(phi);
    const double centreX = line.originX - rx, centreY = line.originY - ry;
    box.left = centreX - box.width / 2;
    box.top = centreY - box.height / 2;
    if (rotation == 90 || rotation == 270) {
        box.textFlow = rotation == 90 ? "vert" : "vert270";
        box.rotation = 0;
        std::swap(box.width, box.height);
        box.left = centreX - box.width / 2;
        box.top = centreY - box.height / 2;
    }
    return box;
}

namespace {

// EMUs per point.
constexpr long long kEmuPerPoint = 12700;

std::string Emu(double points) { return Format("%lld", static_cast<long long>(std::llround(points * kEmuPerPoint))); }

}  // namespace

void StartTextBox(XmlWriter& xml, const TextBoxPlacement& box, unsigned int id) {
    // DrawingML rather than VML: readers turn a VML text box's frame but not its text.
    xml.start("w:r");
    xml.start("w:drawing");
    xml.start("wp:anchor");
    for (const char* side : {"distT", "distB", "distL", "distR"}) xml.attr(side, "0");
    xml.attr("simplePos", "0");
    xml.attr("relativeHeight", Format("%u", kTextBoxHeightBase + id % kTextBoxHeightBase));
    xml.attr("behindDoc", "0");
    xml.attr("locked", "0");
    xml.attr("layoutInCell", "1");
    xml.attr("allowOverlap", "1");
    xml.empty("wp:simplePos", {{"x", "0"}, {"y", "0"}});
    xml.start("wp:positionH");
    xml.attr("relativeFrom", "page");
    xml.start("wp:posOffset");
    xml.text(Emu(box.left));
    xml.end();
    xml.end();
    xml.start("wp:positionV");
    xml.attr("relativeFrom", "page");
    xml.start("wp:posOffset");
    xml.text(Emu(box.top));
    xml.end();
    xml.end();
    xml.empty("wp:extent", {{"cx", Emu(box.width)}, {"cy", Emu(box.height)}});
    xml.empty("wp:effectExtent", {{"l", "0"}, {"t", "0"}, {"r", "0"}, {"b", "0"}});
    xml.empty("wp:wrapNone");
    xml.empty("wp:docPr", {{"id", Format("%u", id)}, {"name", Format("Text Box %u", id)}});
    xml.empty("wp:cNvGraphicFramePr");
    xml.start("a:graphic");
    xml.attr("xmlns:a", "http://schemas.openxmlformats.org/drawingml/2006/main");
    xml.start("a:graphicData");
    xml.attr("uri", "http://schemas.microsoft.com/office/word/2010/wordprocessingShape");
    xml.start("wps:wsp");
    xml.attr("xmlns:wps", "http://schemas.microsoft.com/office/word/2010/wordprocessingShape");
    xml.empty("wps:cNvSpPr", {{"txBox", "1"}});
    xml.start("wps:spPr");
    xml.start("a:xfrm");
    xml.attr("rot", Format("%d", box.rotation * 60000));
    xml.empty("a:off", {{"x", "0"}, {"y", "0"}});
    xml.empty("a:ext", {{"cx", Emu(box.width)}, {"cy", Emu(box.height)}});
    xml.end();
    xml.start("a:prstGeom");
    xml.attr("prst", "rect");
    xml.empty("a:avLst");
    xml.end();
    xml.empty("a:noFill");
    xml.start("a:ln");
    xml.empty("a:noFill");
    xml.end();
    xml.end();  // wps:spPr
    xml.start("wps:txbx");
    xml.start("w:txbxContent");
}

void EndTextBox(XmlWriter& xml, const TextBoxPlacement& box) {
    const char* flow = box.textFlow;
    xml.end();  // w:txbxContent
    xml.end();  // wps:txbx
    xml.start("wps:bodyPr");
    xml.attr("rot", "0");
    xml.attr("vert", flow);
    xml.attr("wrap", "none");
    for (const char* inset : {"lIns", "tIns", "rIns", "bIns"}) xml.attr(inset, "0");
    xml.attr("anchor", "t");
    xml.empty("a:noAutofit");
    xml.end();  // wps:bodyPr
    xml.end();  // wps:wsp
    xml.end();  // a:graphicData
    xml.end();  // a:graphic
    xml.end();  // wp:anchor
    xml.end();  // w:drawing
    xml.end();  // w:r
}

void WriteRotatedLines(XmlWriter& xml, const std::vector<RotatedLine>& lines, int page,
                       const std::function<void(const RotatedLine&)>& paragraph) {
    const unsigned int firstId = 1 + static_cast<unsigned int>(page) * kTextBoxIdsPerPage;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const TextBoxPlacement box = PlaceRotatedLine(lines[k]);
        StartTextBox(xml, box, firstId + static_cast<unsigned int>(k));
        paragraph(lines[k]);
        if (k + 1 == kTextBoxIdsPerPage)
            while (++k < lines.size()) paragraph(lines[k]);
        EndTextBox(xml, box);
    }
}

}  // namespace lexaro
