#pragma once

#include <string>

namespace lexaro {

// Run properties the document's w:docDefaults already hold (templates/styles.xml):
// a run leaves them out when it has these values.
constexpr int kDefaultHalfPoints = 20;
constexpr unsigned char kDefaultColour[3] = {0, 0, 0};

// The properties of one w:r, in the units they are written in. Neighbouring
// glyphs with equal styles share a run.
struct RunStyle {
    std::string font;             // w:rFonts, for all four scripts; empty: none written
    int halfPoints = kDefaultHalfPoints;  // w:sz and w:szCs
    unsigned char red = 0, green = 0, blue = 0;  // w:color
    bool bold = false;            // w:b
    bool italic = false;          // w:i
    int spacingTwips = 0;         // w:spacing, added after every character
    int scalePercent = 100;       // w:w, 1..600
    int raiseHalfPoints = 0;      // w:position, positive raises
    bool vanish = false;          // w:vanish: hidden text (searchable, not shown)
    std::string characterStyle;   // w:rStyle: a character style of styles.xml; empty: none

    bool operator==(const RunStyle& o) const { return spacingTwips == o.spacingTwips && sameButSpacing(o); }
    // Equal in everything but the character spacing.
    bool sameButSpacing(const RunStyle& o) const {
        return font == o.font && halfPoints == o.halfPoints && red == o.red && green == o.green &&
               blue == o.blue && bold == o.bold && italic == o.italic && scalePercent == o.scalePercent &&
               raiseHalfPoints == o.raiseHalfPoints && vanish == o.vanish && characterStyle == o.characterStyle;
    }
    bool operator!=(const RunStyle& o) const { return !(*this == o); }
};

// The w:rPr of style, children in schema order; empty when every property
// has its document default.
std::string RunPropertiesXml(const RunStyle& style);

}  // namespace lexaro
