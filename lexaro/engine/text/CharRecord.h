#pragma once

#include <string>
#include <vector>

namespace lexaro {

// Most column rectangles a section keeps, and most tab stops a line keeps.
constexpr int kMaxColumns = 16;
constexpr int kMaxTabStops = 64;

// A column of a section: left edge, top, width, height in points.
struct ColumnRect {
    float x = 0, y = 0, w = 0, h = 0;
};

// One glyph of a page as the text device records it, with the line, column
// and section annotations the layout puts on a line's or section's first
// record. Points of device space (origin top-left, y down).
struct CharRecord {
    // Filled when the glyph is collected.
    std::string text;      // UTF-8
    std::string fontName;  // Word font name, UTF-8
    unsigned char red = 0, green = 0, blue = 0;
    double fontSize = 0;  // transformed font size
    bool bold = false;
    bool italic = false;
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

    // Filled by the layout.
    double lineWidth = 0;
    int lineIndex = -1;
    int prevLineIndex = -1;
    double lineTop = 0, lineBottom = 0;
    double lineMinTop = 0;
    bool raised = false;
    double raise = 0;  // positive: above the line's baseline
    bool tabBefore = false;
    std::vector<double> tabStops;  // at most kMaxTabStops; its size is the tab count
    bool sectionStart = false;
    int columnCount = 1;
    std::vector<ColumnRect> columnRects;  // at most kMaxColumns, sorted by x
    double columnOrigin = 0;
    std::vector<double> columnX;      // section's first record: left edge of each column
    std::vector<double> columnWidth;  // Word width of each column
    std::vector<double> columnSpace;  // Word space after each column
    bool columnBreakBefore = false;

    int tabCount() const { return static_cast<int>(tabStops.size()); }
};

}  // namespace lexaro
