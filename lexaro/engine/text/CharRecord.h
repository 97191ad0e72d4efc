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
    // The small members side by side: a page holds thousands of records,
    // and every stage walks them.
    unsigned char red = 0, green = 0, blue = 0;
    bool bold = false;
    bool italic = false;
    bool invisible = false;  // drawn in render mode 3 or 7: neither filled nor stroked
    double fontSize = 0;  // transformed font size
    // Points added after the glyph: the PDF's character spacing (and word
    // spacing for a space) through the font's horizontal scale and the text
    // and page transforms; for the space records the layout inserts, the
    // width beyond a space.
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
    // Where the glyph's baseline starts, and its advance along the baseline
    // (points); what rotated text is placed by.
    double originX = 0, originY = 0;
    double advance = 0;

    // Filled by the layout, per glyph.
    double raise = 0;  // positive: above the line's baseline
    bool raised = false;
    bool tabBefore = false;
};

}  // namespace lexaro
