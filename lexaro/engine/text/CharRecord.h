#pragma once

#include <string>

namespace lexaro {

// One glyph of a page as the text device records it. Points of device space
// (origin top-left, y down). Lines, columns and sections are the layout's
// own structs (layout/PageLayout.h).
struct CharRecord {
    // Filled when the glyph is collected.
    std::string text;      // UTF-8
    std::string fontName;  // Word font name, UTF-8
    unsigned char red = 0, green = 0, blue = 0;
    double fontSize = 0;  // transformed font size
    bool bold = false;
    bool italic = false;
    // Text-space units (the PDF's Tc) for collected glyphs; for the space
    // records the layout inserts, the extra width in points divided by
    // kInsertedSpacingDivisor. Emission writes it times 200 either way.
    double charSpacing = 0;
    double horizScaling = 0;  // 1.0 is 100 %
    double x = 0;
    double width = 0;
    double yMin = 0, yMax = 0;
    double baseline = 0;
    double top = 0;
    double pageWidth = 0, pageHeight = 0;
    double angle = 0;  // degrees, [0, 360)
    double spaceWidth = 0;

    // Filled by the layout, per glyph.
    bool raised = false;
    double raise = 0;  // positive: above the line's baseline
    bool tabBefore = false;
};

}  // namespace lexaro
