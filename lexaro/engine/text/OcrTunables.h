#pragma once

// The thresholds of recognising scanned pages, one per line: unit, then
// meaning.

namespace lexaro {

// dots per inch: the resolution the recogniser reads at; pictures of lower
// resolution are scaled up to it, higher ones down.
constexpr double kRecognitionDpi = 300;
// pixels: the largest page picture rendered for the recogniser (about
// 17 x 17 inches at 300 dpi); larger pages are read at a lower resolution.
constexpr double kMaxRecognitionPixels = 26e6;
// dots per inch: below this a page is not worth reading.
constexpr double kMinRecognitionDpi = 50;
// pixels: a picture narrower or lower than this holds no readable line.
constexpr int kMinRecognitionSide = 16;
// share of the page's area: pictures covering at least this much of a page
// with no visible text make it a scanned page.
constexpr double kScannedPageCoverage = 0.5;
// dots per inch: orientation is detected at half the resolution when that
// is at least this.
constexpr double kOrientationDpi = 140;
// Tesseract's orientation confidence: below this the page is read as it lies.
constexpr double kMinOrientationConfidence = 1.5;
// grey level (0-255): below this a pixel is ink, when counting speckles.
constexpr int kSpeckleInkLevel = 128;
// share of a picture's pixels: this many standing alone (a dark dot on
// paper, a light one in ink) make the picture speckled, and it is smoothed
// (a 3 x 3 median) before it is read. Clean scans have next to none; one
// pixel in a thousand is already a dusty page.
constexpr double kSpeckledShare = 0.001;
// pixels: the side of the median that smooths a speckled picture.
constexpr int kDespeckleSide = 3;
// share of the x-height: a word whose stems are at least this wide is bold
// (book faces' regular stems are 0.14-0.20 of their x-height, bold ones
// 0.25-0.32).
constexpr double kBoldStemPerXHeight = 0.235;
// strokes: a word whose letters cross fewer upright strokes than this a
// row (about two letters) tells nothing of its weight.
constexpr double kMinStemCrossings = 2.5;
// quantiles: a line's thin strokes are the mean of its ink runs between
// these (each way), leaving out specks and the long runs along strokes.
constexpr double kContrastFromQuantile = 0.1;
constexpr double kContrastToQuantile = 0.4;
// thin vertical over thin horizontal ink runs: below this a line's face has
// hairline bars and serifs (book faces with serifs), above it strokes of
// one weight (sans faces).
constexpr double kSerifStrokeContrast = 0.77;
// ink runs each way: fewer in a line than this tell nothing of its face.
constexpr int kMinContrastRuns = 150;
// share of a word's pixels, darkest first: the paper's grey level is taken
// at this quantile of the word's box.
constexpr double kPaperQuantile = 0.9;
// grey levels (0-255): a word box whose darkest pixel is not this much below
// the paper holds no ink to take a colour from.
constexpr int kMinInkContrast = 64;
// share of the way from the darkest pixel to the paper: pixels up to here
// are the cores of the strokes, whose colour is the ink's.
constexpr double kInkCoreShare = 0.35;
// colour steps (0-255): ink whose channels differ by less than this, and
// whose lightest channel is below kBlackInkLevel, is black.
constexpr int kNeutralInkChroma = 48;
constexpr int kBlackInkLevel = 112;
// colour steps (0-255), per channel: a word's ink this close to its line's
// is the line's ink, measured a little differently.
constexpr int kSameInkSpread = 24;
// x-heights and cap heights as fractions of the font size (about those of
// common text faces), for a recognised line's size.
constexpr double kXHeightPerEm = 0.48;
constexpr double kCapHeightPerEm = 0.70;
// points: recognised sizes are rounded to this step.
constexpr double kRecognisedSizeStep = 0.5;
// points: the smallest and largest recognised size.
constexpr double kMinRecognisedSize = 4;
constexpr double kMaxRecognisedSize = 144;
// font sizes: ascent and descent of a recognised glyph's box.
constexpr double kRecognisedAscent = 0.9;
constexpr double kRecognisedDescent = 0.25;
// font sizes: the space width a recognised line's gaps are measured with.
constexpr double kRecognisedSpaceWidth = 0.25;
// pixels: the margin around a line's area painted in the background colour.
constexpr int kCoverMarginPixels = 3;
// pixels: how wide a ring around the area gives its background colour.
constexpr int kBackgroundRingPixels = 4;
// colour steps (0-255): a ring pixel this close to the ring's median colour,
// per channel, is background...
constexpr int kPlainColourSpread = 48;
// share of the ring: ...and a ring this much background is plain, so the
// area inside may be painted over.
constexpr double kPlainRingShare = 0.7;

}  // namespace lexaro
