#pragma once
// Builds record lists with chosen geometry for the layout and emission tests.

#include <string>
#include <vector>

#include "text/CharRecord.h"

namespace lexaro_test {

struct Glyphs {
    double fontSize = 10;
    double glyphWidth = 5;
    double spaceWidth = 2.5;
    std::string fontName = "Arial";

    // One record per character of text, drawn left to right from x on the baseline.
    void add(std::vector<lexaro::CharRecord>& records, const std::string& text, double x, double baseline) const {
        for (char ch : text) {
            lexaro::CharRecord r;
            r.text = std::string(1, ch);
            r.fontName = fontName;
            r.fontSize = fontSize;
            r.horizScaling = 1;
            r.x = x;
            r.width = glyphWidth;
            r.baseline = baseline;
            r.top = baseline - fontSize;
            r.yMin = baseline - 0.75 * fontSize;
            r.yMax = baseline + 0.25 * fontSize;
            r.pageWidth = 612;
            r.pageHeight = 792;
            r.spaceWidth = spaceWidth;
            records.push_back(r);
            x += glyphWidth;
        }
    }
};

// Two blocks of three lines side by side; then, when heading is set, a
// full-width line below them.
inline std::vector<lexaro::CharRecord> TwoColumnPage(bool heading) {
    std::vector<lexaro::CharRecord> records;
    Glyphs g;
    for (int i = 0; i < 3; ++i) g.add(records, "left" + std::to_string(i) + "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", 72, 100 + 14 * i);
    for (int i = 0; i < 3; ++i) g.add(records, "right" + std::to_string(i) + "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", 320, 100 + 14 * i);
    if (heading) g.add(records, std::string("heading") + std::string(86, 'y'), 72, 160);
    return records;
}

}  // namespace lexaro_test
