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
// points: a gap between glyphs must exceed this to become a space record.
constexpr double kMinSpaceGap = 1;
// space widths: a gap of at least this many of the line's space widths becomes a tab stop.
constexpr double kTabGapSpaces = 5;
// points per unit: an inserted space's charSpacing holds its extra width divided by this
// (emission multiplies charSpacing by 200 to get twentieths of a point).
constexpr double kInsertedSpacingDivisor = 10;
// lines: a row of side-by-side lines is scanned in windows of this many lines.
constexpr std::size_t kSideBySideWindow = kMaxColumns + 1;
// points: start values of the running minimum and of the nearest-baseline search.
constexpr double kFarTop = 999999;
constexpr double kFarBaselineDistance = 99999;
// points: height of one spacer paragraph (emission fills vertical gaps with them).
constexpr double kSpacerHeight = 10;

}  // namespace lexaro
