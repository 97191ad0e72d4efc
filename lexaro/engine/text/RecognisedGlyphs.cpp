#include "text/RecognisedGlyphs.h"

#include <algorithm>
#include <cmath>

#include "text/OcrTunables.h"

namespace lexaro {

namespace {

// Where a line goes on the page: its baseline's middle, the direction it
// runs and the points one pixel of the upright picture measures.
struct LineFrame {
    double x = 0, y = 0;     // page point of the baseline's middle
    double middle = 0;       // the upright picture's x there
    double dx = 1, dy = 0;   // unit vector along the baseline, on the page
    double angle = 0;        // degrees clockwise, a quarter turn
    double scale = 1;        // points per pixel
};

double NearestQuarterTurn(double degrees) {
    double angle = std::fmod(std::round(degrees / 90) * 90, 360.0);
    if (angle < 0) angle += 360;
    return angle == 0 ? 0 : angle;  // no negative zero
}

LineFrame FrameOf(const RecognisedLine& line, const AffineMap& uprightToPage) {
    LineFrame f;
    f.scale = std::sqrt(std::fabs(uprightToPage[0] * uprightToPage[3] - uprightToPage[1] * uprightToPage[2]));
    f.angle = NearestQuarterTurn(std::atan2(uprightToPage[1], uprightToPage[0]) * 180 / M_PI);
    const double a = f.angle * M_PI / 180;
    f.dx = std::round(std::cos(a));
    f.dy = std::round(std::sin(a));
    f.middle = (line.box.left + line.box.right) / 2;
    MapPoint(uprightToPage, f.middle, line.baseline, f.x, f.y);
    return f;
}

double LineFontSize(const RecognisedLine& line, double scale) {
    const double size = RecognisedFontSize(line.xHeight * scale, (line.xHeight + line.ascender) * scale);
    if (size > 0) return size;
    // No row metrics: the line's box holds ascenders and descenders.
    return RecognisedFontSize(0, line.box.height() * scale * kCapHeightPerEm / (1 + kRecognisedDescent));
}

// One glyph from upright x to upright x + width along the line.
CharRecord GlyphAt(const std::string& text, double x, double width, const LineFrame& f, double size,
                   const RecognisedWord& word, double pageWidth, double pageHeight) {
    CharRecord r;
    r.text = text;
    r.fontName = word.serif ? kRecognisedSerifFace : kRecognisedSansFace;
    r.bold = word.bold;
    r.red = word.red;
    r.green = word.green;
    r.blue = word.blue;
    r.italic = word.italic;
    r.fontSize = size;
    r.horizScaling = 1;
    r.pageWidth = pageWidth;
    r.pageHeight = pageHeight;
    r.angle = f.angle;
    const double along = (x - f.middle) * f.scale;
    r.originX = f.x + f.dx * along;
    r.originY = f.y + f.dy * along;
    r.advance = width * f.scale;
    r.spaceWidth = kRecognisedSpaceWidth * size;
    // The glyph's box as the text device gives an upright glyph; a turned
    // line is placed by its origin and advance.
    r.x = r.originX;
    r.width = r.advance;
    r.baseline = r.originY;
    r.yMin = r.baseline - kRecognisedAscent * size;
    r.yMax = r.baseline + kRecognisedDescent * size;
    r.top = r.baseline - size;
    return r;
}

bool RunsRightToLeft(const std::vector<RecognisedSymbol>& symbols) {
    return symbols.size() > 1 && symbols.front().box.left > symbols.back().box.left;
}

// The line's words and their symbols from left to right as they stand on
// the picture. The recogniser gives them in reading order, which for
// Arabic or Hebrew runs right to left; glyphs are placed by their boxes,
// one after another, so they go in the order they are seen, as a PDF draws
// such text.
std::vector<RecognisedWord> VisualOrder(const std::vector<RecognisedWord>& words) {
    std::vector<RecognisedWord> visual = words;
    for (RecognisedWord& word : visual)
        if (RunsRightToLeft(word.symbols)) std::reverse(word.symbols.begin(), word.symbols.end());
    std::stable_sort(visual.begin(), visual.end(), [](const RecognisedWord& a, const RecognisedWord& b) {
        return a.symbols.front().box.left < b.symbols.front().box.left;
    });
    return visual;
}

void AppendLine(const RecognisedLine& line, const AffineMap& uprightToPage, double pageWidth, double pageHeight,
                std::vector<CharRecord>& records) {
    const LineFrame f = FrameOf(line, uprightToPage);
    const double size = LineFontSize(line, f.scale);
    if (size <= 0) return;
    double end = -1;  // upright x where the last glyph ended
    for (const RecognisedWord& word : VisualOrder(line.words)) {
        if (end >= 0) {
            const double start = word.symbols.front().box.left;
            records.push_back(GlyphAt(" ", end, std::max(start - end, 0.0), f, size, word, pageWidth, pageHeight));
        }
        for (std::size_t i = 0; i < word.symbols.size(); ++i) {
            const PixelBox& box = word.symbols[i].box;
            // A glyph reaches to the next one's start: the word is one stretch.
            const double right = i + 1 < word.symbols.size() ? std::max(word.symbols[i + 1].box.left, box.right)
                                                             : box.right;
            const double left = std::max(box.left, end);
            records.push_back(GlyphAt(word.symbols[i].text, left, std::max(right - left, 0.0), f, size, word,
                                      pageWidth, pageHeight));
            end = left + std::max(right - left, 0.0);
        }
    }
}

}  // namespace

double RecognisedFontSize(double xHeight, double capHeight) {
    double sum = 0;
    int n = 0;
    if (xHeight > 0) {
        sum += xHeight / kXHeightPerEm;
        ++n;
    }
    if (capHeight > xHeight && capHeight > 0) {
        sum += capHeight / kCapHeightPerEm;
        ++n;
    }
    if (n == 0) return 0;
    const double size = std::round(sum / n / kRecognisedSizeStep) * kRecognisedSizeStep;
    return std::clamp(size, kMinRecognisedSize, kMaxRecognisedSize);
}

std::vector<CharRecord> RecognisedGlyphs(const RecognisedPage& page, const AffineMap& sourceToPage,
                                         double pageWidth, double pageHeight) {
    const AffineMap uprightToPage = Compose(page.uprightToSource, sourceToPage);
    std::vector<CharRecord> records;
    for (const RecognisedLine& line : page.lines) AppendLine(line, uprightToPage, pageWidth, pageHeight, records);
    return records;
}

PixelBox SourceArea(const RecognisedPage& page, const PixelBox& b) {
    const double xs[4] = {b.left, b.right, b.right, b.left};
    const double ys[4] = {b.top, b.top, b.bottom, b.bottom};
    PixelBox area{1e300, 1e300, -1e300, -1e300};
    for (int k = 0; k < 4; ++k) {
        double x, y;
        MapPoint(page.uprightToSource, xs[k], ys[k], x, y);
        area.left = std::min(area.left, x);
        area.top = std::min(area.top, y);
        area.right = std::max(area.right, x);
        area.bottom = std::max(area.bottom, y);
    }
    return area;
}

std::vector<PixelBox> RecognisedLineAreas(const RecognisedPage& page) {
    std::vector<PixelBox> areas;
    areas.reserve(page.lines.size());
    for (const RecognisedLine& line : page.lines) areas.push_back(SourceArea(page, line.box));
    return areas;
}

}  // namespace lexaro
