#include "docx/RunStyle.h"

#include "docx/Measures.h"
#include "docx/XmlWriter.h"

namespace lexaro {

std::string RunPropertiesXml(const RunStyle& s) {
    // Children in the order of the schema's rPr sequence: rFonts, b, i,
    // vanish, color, spacing, w, position, sz, szCs.
    XmlWriter xml;
    xml.start("w:rPr");
    if (!s.font.empty())
        xml.empty("w:rFonts", {{"w:ascii", s.font}, {"w:hAnsi", s.font}, {"w:eastAsia", s.font}, {"w:cs", s.font}});
    if (s.bold) xml.empty("w:b");
    if (s.italic) xml.empty("w:i");
    if (s.vanish) xml.empty("w:vanish");
    if (s.red != kDefaultColour[0] || s.green != kDefaultColour[1] || s.blue != kDefaultColour[2])
        xml.empty("w:color", {{"w:val", Format("%02X%02X%02X", s.red, s.green, s.blue)}});
    if (s.spacingTwips != 0) xml.empty("w:spacing", {{"w:val", IntegerText(s.spacingTwips)}});
    if (s.scalePercent != 100) xml.empty("w:w", {{"w:val", IntegerText(s.scalePercent)}});
    if (s.raiseHalfPoints != 0) xml.empty("w:position", {{"w:val", IntegerText(s.raiseHalfPoints)}});
    if (s.halfPoints != kDefaultHalfPoints) {
        const std::string size = IntegerText(s.halfPoints);
        xml.empty("w:sz", {{"w:val", size}});
        xml.empty("w:szCs", {{"w:val", size}});
    }
    std::string out = xml.take();
    if (out == "<w:rPr/>") out.clear();
    return out;
}

}  // namespace lexaro
