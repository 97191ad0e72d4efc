#include "docx/StructureEmission.h"

namespace lexaro {

namespace {

// A destination's top usually sits a little above its line's glyph boxes.
constexpr double kAnchorSlack = 1.0;  // points

std::size_t LineForTop(const PageLayout& layout, double top) {
    std::size_t best = layout.lines.size();
    std::size_t lowest = 0;
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        const TextLine& l = layout.lines[i];
        if (l.bottom > layout.lines[lowest].bottom) lowest = i;
        if (top >= 0 && l.bottom + kAnchorSlack < top) continue;
        if (best == layout.lines.size() || l.top < layout.lines[best].top) best = i;
    }
    return best == layout.lines.size() ? lowest : best;
}

}  // namespace

std::vector<std::vector<const PageAnchor*>> AnchorsByLine(const PageLayout& layout,
                                                           const std::vector<PageAnchor>& anchors) {
    std::vector<std::vector<const PageAnchor*>> byLine(layout.lines.size());
    if (layout.lines.empty()) return byLine;
    for (const PageAnchor& a : anchors) byLine[LineForTop(layout, a.top)].push_back(&a);
    return byLine;
}

int OutlineLevelOf(const std::vector<const PageAnchor*>& anchors) {
    int level = -1;
    for (const PageAnchor* a : anchors)
        if (a->outlineLevel >= 0 && (level < 0 || a->outlineLevel < level)) level = a->outlineLevel;
    return level;
}

int LinkOfGlyph(const std::vector<LinkSpan>& links, const CharRecord& glyph) {
    const double x = glyph.x + glyph.width / 2;
    const double y = (glyph.yMin + glyph.yMax) / 2;
    for (std::size_t i = 0; i < links.size(); ++i)
        if (links[i].contains(x, y)) return static_cast<int>(i);
    return -1;
}

}  // namespace lexaro
