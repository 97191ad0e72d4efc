#include "docx/RunStyle.h"

#include "base/DecimalText.h"
#include "docx/FontUsage.h"
#include "docx/XmlWriter.h"

namespace lexaro {

namespace {

void AppendValueElement(std::string& out, const char* name, int value) {
    out += '<';
    out += name;
    out += " w:val=\"";
    AppendInteger(out, value);
    out += "\"/>";
}

void AppendHexByte(std::string& out, unsigned char byte) {
    static const char kDigits[] = "0123456789ABCDEF";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
}

std::string BuildRunPropertiesXml(const RunStyle& s) {
    // Children in the order of the schema's rPr sequence: rStyle, rFonts, b,
    // i, vanish, color, spacing, w, position, sz, szCs.
    std::string out = "<w:rPr>";
    if (!s.characterStyle.empty()) {
        out += "<w:rStyle w:val=\"";
        AppendXmlEscaped(out, s.characterStyle);
        out += "\"/>";
    }
    if (!s.font.empty()) {
        std::string font;
        AppendXmlEscaped(font, s.font);
        out += "<w:rFonts w:ascii=\"" + font + "\" w:hAnsi=\"" + font + "\" w:eastAsia=\"" + font + "\" w:cs=\"" +
               font + "\"/>";
    }
    if (s.bold) out += "<w:b/>";
    if (s.italic) out += "<w:i/>";
    if (s.vanish) out += "<w:vanish/>";
    if (s.red != kDefaultColour[0] || s.green != kDefaultColour[1] || s.blue != kDefaultColour[2]) {
        out += "<w:color w:val=\"";
        AppendHexByte(out, s.red);
        AppendHexByte(out, s.green);
        AppendHexByte(out, s.blue);
        out += "\"/>";
    }
    if (s.spacingTwips != 0) AppendValueElement(out, "w:spacing", s.spacingTwips);
    if (s.scalePercent != 100) AppendValueElement(out, "w:w", s.scalePercent);
    if (s.raiseHalfPoints != 0) AppendValueElement(out, "w:position", s.raiseHalfPoints);
    if (s.halfPoints != kDefaultHalfPoints) {
        AppendValueElement(out, "w:sz", s.halfPoints);
        AppendValueElement(out, "w:szCs", s.halfPoints);
    }
    if (out.size() == 7) return std::string();  // "<w:rPr>": every property has its default
    out += "</w:rPr>";
    return out;
}

}  // namespace

std::string RunPropertiesXml(const RunStyle& s) {
    if (FontUsage* usage = FontUsage::recording()) usage->noteFont(s.font);
    // Written for every line (its first run, its paragraph mark) with
    // mostly the same style as the line before: the last one is kept.
    thread_local RunStyle lastStyle;
    thread_local std::string lastXml;
    thread_local bool known = false;
    if (!known || !(s == lastStyle)) {
        lastXml = BuildRunPropertiesXml(s);
        lastStyle = s;
        known = true;
    }
    return lastXml;
}

}  // namespace lexaro
