#pragma once

#include <cstddef>

// The thresholds of the layout, one per line: unit, then meaning.

namespace lexaro {

// columns: most column rectangles a section keeps.
constexpr int kMaxColumns = 16;
// tab stops: most tab stops a line keeps.
constexpr int kMaxTabStops = 64;
// glyph widths: a horizontal jump wider than this many of the previous glyph's widths starts a new line.
constexpr double kLineJumpWidths = 10;
// space widths: a gap between glyphs, beyond the glyph's own character spacing,
// must exceed this many of the font's space widths to become a space record.
constexpr double kSpaceGapWidths = 0.4;
// space widths: a gap of at least this many of the line's space widths becomes a tab stop.
constexpr double kTabGapSpaces = 5;
// lines: a row of side-by-side lines is scanned in windows of this many lines.
constexpr std::size_t kSideBySideWindow = kMaxColumns + 1;
// points: start values of the running minimum and of the nearest-baseline search.
constexpr double kFarTop = 999999;
constexpr double kFarBaselineDistance = 99999;

// degrees: glyphs whose angles differ by less than this can share a rotated line.
constexpr double kRotatedAngleTolerance = 0.5;
// font sizes: a glyph whose baseline lies further than this off a rotated line's starts another.
constexpr double kRotatedBaseShift = 0.3;
// font sizes: a glyph starting further back than this from a rotated line's end starts another.
constexpr double kRotatedBackStep = 0.5;
// font sizes: a glyph starting further on than this from a rotated line's end starts another.
constexpr double kRotatedWordGap = 3;

// Blocks (layout/BlockDetection), the editable layout's paragraphs.
// ratio: a baseline distance more than this many of the block's line pitch starts another block.
constexpr double kBlockPitchGrowth = 1.25;
// font sizes: the most baseline distance between a block's first two lines.
constexpr double kBlockFirstPitchSizes = 1.7;
// ratio: lines whose font sizes differ by more than this fraction of the larger belong to different blocks.
constexpr double kBlockSizeChange = 0.12;
// points: edges (left, right, centre) this close count as one.
constexpr double kBlockEdgeTolerance = 2.0;
// points: a line that ends this close to the block's right edge fills the measure.
constexpr double kJustifyFillTolerance = 1.0;
// lines: a justified block has at least this many lines that fill the measure.
constexpr int kJustifyLeastFullLines = 2;
// points: a lone line offset from its column's left edge by more than this can be centred or flush right.
constexpr double kLoneLineOffset = 24.0;
// ratio: a block whose font is this many times the page's body size, or more, can be a heading.
constexpr double kHeadingSizeRatio = 1.15;
// lines: the most lines a heading has.
constexpr int kHeadingMostLines = 3;
// characters: the most characters a bold heading of body size has.
constexpr std::size_t kBoldHeadingMostChars = 80;
// points: list markers further right than this from the list's first marker nest a level deeper.
constexpr double kListNestStep = 6.0;
// page heights: running heads and footers lie within this share of the page's top or bottom.
constexpr double kRunningZone = 0.12;
// list levels: the deepest level a list item takes (0-based).
constexpr int kListMostLevel = 8;

}  // namespace lexaro
