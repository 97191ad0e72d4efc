#pragma once

// The thresholds of the text pass, one per line: unit, then meaning.
// Font-relative values are multiples of the word's font size.

namespace lexaro {

// glyphs: more tiny glyphs than this on one page are dropped.
constexpr int kTinyGlyphLimit = 50000;
// points: a glyph narrower and lower than this counts as tiny.
constexpr double kTinyGlyphSide = 3;
// font sizes: a glyph starting this close to the last one's start overlaps it...
constexpr double kOverlapAdvance = 0.1;
// font sizes: ...when its baseline is also within this of the word's.
constexpr double kOverlapBaseShift = 0.2;
// font sizes: a glyph further back than this from the word's end starts a new word.
constexpr double kWordBackStep = 0.2;
// font sizes: a gap wider than this after the word's end starts a new word.
constexpr double kWordGap = 0.1;
// points: a baseline further than this from the word's starts a new word.
constexpr double kWordBaseShift = 0.5;
// font sizes: ascent and descent of a glyph whose font is unknown.
constexpr double kDefaultAscent = 0.95;
constexpr double kDefaultDescent = -0.35;
// points: height or width given to a word box of no extent.
constexpr double kFlatWordExtent = 1;
// glyph-space widths: the advance of "m", and of another letter, in a font of size 1.
constexpr double kType3MWidth = 0.6;
constexpr double kType3LetterWidth = 0.5;
// font sizes: a Type 3 font's box reaching further above or below the
// baseline than this is taken for no box (the usual ascent and descent stand in).
constexpr double kType3MostAscent = 2;
constexpr double kType3MostDescent = 1;
// points: a space advance under this is unusable; the glyph's own width stands in.
constexpr double kMinSpaceWidth = 1;
// degrees: a baseline angle this close to a multiple of 90 is that multiple
// (generators write text matrices a rounding error off upright).
constexpr double kRightAngleSnap = 0.01;
// ems: a fixed-pitch font without a face of its own is set in Courier New
// (0.6 em, its advances compensated) from this pitch up; a narrower one in the
// face of its other class. Measured by page-picture overlap after a round
// trip: at 0.525 em and 0.7 em Courier New came out best, at 0.45 em Times.
constexpr double kNarrowestCourierPitch = 0.49;
// share of a simple font's printable glyphs with one advance that makes it fixed-pitch.
constexpr double kFixedPitchShare = 0.9;

}  // namespace lexaro
