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
// font sizes: the least space width of a rotated line.
constexpr double kRotatedLeastSpace = 0.25;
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

namespace lexaro {

// Tables (layout/TableDetection).
// points: a stroke or filled rectangle at most this thick is a rule.
constexpr double kRuleMaxThickness = 3;
// points: an edge whose ends differ by at most this across its direction is level (or upright).
constexpr double kRuleSlantTolerance = 0.25;
// points: a rule is at least this long.
constexpr double kRuleMinLength = 4;
// points: rules whose positions differ by at most this lie on one line.
constexpr double kRuleAlignTolerance = 1.5;
// points: collinear rules whose ends are at most this apart are one rule.
constexpr double kRuleJoinGap = 2;
// points: two parallel rules of equal extent at most this apart are one double rule.
constexpr double kDoubleRuleGap = 3.5;
// points: rules and fills closer than this belong to one table's drawing.
constexpr double kTableTouchTolerance = 2;
// points: a filled rectangle at least this wide and this high is a fill, not a rule.
constexpr double kFillMinSize = 3;
// fraction: a cell takes a fill that covers at least this much of its area.
constexpr double kFillCellCover = 0.8;
// fraction: a rule along a cell side covering at least this much of it is the side's border.
constexpr double kBorderSideCover = 0.6;
// space widths: a gap this wide between glyphs separates two cells of a row.
constexpr double kCellGapSpaces = 2.5;
// points: the least gap between two cells of a row, whatever the font.
constexpr double kCellMinGap = 6;
// rows: an unruled table has at least this many rows and columns.
constexpr int kUnruledMinRows = 3;
constexpr int kUnruledMinColumns = 3;
// font sizes: an unruled table's rows are at most this far apart, baseline to baseline.
constexpr double kUnruledRowPitch = 2.5;
// words: a stretch of text with more words than this is prose, not a cell of an unruled table.
constexpr int kUnruledMaxCellWords = 6;
// points: the extra room above and below an unruled table's text rows.
constexpr double kUnruledRowPad = 1;
// font sizes: a text row continuing the cells above it (a cell's next line)
// stands at most this much further below than the table's rows stand apart;
// a row this much closer than they stand is a cell's next line.
constexpr double kContinuationPitchMargin = 0.15;
// font sizes: where no row shows the table's row pitch, a cell's lines stand at most this far apart.
constexpr double kContinuationMaxPitch = 1.6;
// fraction of the font size: a cell's next line is set in about the same size.
constexpr double kContinuationSizeChange = 0.15;
// leader glyphs: a run of at least this many dots or rules is a leader.
constexpr int kLeaderMinGlyphs = 4;
// fraction: in a ruled table, at least this share of the cells hold text (a chart's grid holds almost none).
constexpr double kRuledFilledCells = 0.25;
// fraction: in an unruled table, at least this share of the slots hold text.
constexpr double kUnruledFilledSlots = 0.6;
// points: a run of dots or a rule of leaders longer than this makes a line a
// table-of-contents entry, never a table row.
constexpr double kLeaderMinLength = 24;
// a page drawing more rules and fills than this is a drawing, not tables.
constexpr std::size_t kMaxTablePrimitives = 4000;
// fraction of a table's width: a line with a stretch of text this wide between two rules is prose, not a row.
constexpr double kProseChunkShare = 0.7;
// most tables a page keeps.
constexpr std::size_t kMaxTablesPerPage = 64;
// most rows and columns a table keeps.
constexpr int kMaxTableRows = 512;
constexpr int kMaxTableColumns = 64;

}  // namespace lexaro
