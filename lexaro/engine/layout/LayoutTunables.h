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
// font sizes: a glyph repeating the text of one starting this close along the line is a copy of it...
constexpr double kRepeatAdvance = 0.1;
// font sizes: ...when its baseline also lies this close (fake bold, drop shadows)...
constexpr double kRepeatBaseShift = 0.2;
// glyph widths: ...and it covers the other but for this much of the wider one's width.
constexpr double kRepeatOverlap = 0.5;
// font sizes: a copy of the same colour further sideways than this makes the kept glyph bold.
constexpr double kBoldCopyShift = 0.005;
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

}  // namespace lexaro
