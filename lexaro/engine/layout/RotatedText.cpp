#include "layout/RotatedText.h"

#include <algorithm>
#include <cmath>

#include "base/AsciiText.h"
#include "layout/LayoutTunables.h"

namespace lexaro {

namespace {

// A glyph's place in its line's frame: t along the reading direction, b
// across it (both points of device space, y down).
struct Frame {
    double t, b;
};

Frame FrameOf(const CharRecord& r, double angle) {
    const double a = angle * M_PI / 180;
    const double dx = std::cos(a), dy = std::sin(a);
    return {r.originX * dx + r.originY * dy, r.originX * -dy + r.originY * dx};
}

double AngleDistance(double a, double b) {
    const double d = std::fabs(a - b);
    return std::min(d, 360 - d);
}

struct OpenLine {
    RotatedLine line;
    double base = 0;  // b of the first glyph
    double end = 0;   // t where the last glyph's advance ends
};

bool Continues(const OpenLine& open, const CharRecord& r, const Frame& f) {
    const double size = std::max(r.fontSize, open.line.fontSize);
    return AngleDistance(open.line.angle, r.angle) < kRotatedAngleTolerance &&
           std::fabs(f.b - open.base) < kRotatedBaseShift * size && f.t > open.end - kRotatedBackStep * size &&
           f.t < open.end + kRotatedWordGap * size;
}

void AppendGlyph(std::vector<CharRecord>& records, OpenLine& open, std::size_t index, const Frame& f) {
    RotatedLine& line = open.line;
    if (!line.glyphs.empty()) {
        const CharRecord& previous = records[line.glyphs.back()];
        const double gap = f.t - open.end;
        const bool spaced = IsAllSpace(previous.text) || IsAllSpace(records[index].text);
        // A turned glyph's space width can come out as nothing (its box has
        // no width across the page): a quarter em is the least a space is.
        const double spaceWidth = std::max(previous.spaceWidth, previous.fontSize * kRotatedLeastSpace);
        if (!spaced && gap > kSpaceGapWidths * spaceWidth) {
            CharRecord space = previous;
            space.text = " ";
            space.charSpacing = 0;
            space.invisible = previous.invisible;
            records.push_back(std::move(space));
            line.glyphs.push_back(records.size() - 1);
        }
    }
    const CharRecord& r = records[index];
    line.glyphs.push_back(index);
    line.fontSize = std::max(line.fontSize, r.fontSize);
    open.end = std::max(open.end, f.t + r.advance);
    line.length = open.end - FrameOf(records[line.glyphs.front()], line.angle).t;
}

}  // namespace

std::vector<RotatedLine> BuildRotatedLines(std::vector<CharRecord>& records) {
    std::vector<OpenLine> open;
    const std::size_t n = records.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (records[i].angle == 0) continue;
        OpenLine* target = nullptr;
        for (auto it = open.rbegin(); it != open.rend() && !target; ++it)
            if (Continues(*it, records[i], FrameOf(records[i], it->line.angle))) target = &*it;
        if (!target) {
            open.emplace_back();
            target = &open.back();
            target->line.angle = records[i].angle;
            target->line.originX = records[i].originX;
            target->line.originY = records[i].originY;
            const Frame f = FrameOf(records[i], records[i].angle);
            target->base = f.b;
            target->end = f.t;
        }
        AppendGlyph(records, *target, i, FrameOf(records[i], target->line.angle));
    }
    std::vector<RotatedLine> lines;
    for (OpenLine& o : open) {
        bool text = false;
        for (std::size_t g : o.line.glyphs) text = text || !IsAllSpace(records[g].text);
        if (text) lines.push_back(std::move(o.line));
    }
    return lines;
}

}  // namespace lexaro
