#include "job/PageRecognition.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cmath>

#include "job/StopRequest.h"
#include "pictures/PageRaster.h"
#include "pictures/TextAreaCover.h"
#include "text/OcrTunables.h"
#include "text/PageRecognizer.h"
#include "text/RecognisedGlyphs.h"
#include "text/RecognitionLanguages.h"

namespace lexaro {

namespace {

// cells per side of the grid the pictures' coverage is counted on
constexpr int kCoverageGrid = 100;

// A picture a scan can be: shadings (placed by their own clip) and the tiles
// of a pattern are drawn art.
bool IsScanPicture(const PageGraphic& g) {
    return !g.isShape && !g.isSoftMask && !g.isPatternTile && !g.hasOwnPlacement;
}

bool HasText(const std::vector<CharRecord>& records) {
    for (const CharRecord& r : records)
        for (char c : r.text)
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return true;
    return false;
}

// The share of the page under pictures, counted on a grid so that
// overlapping pictures count once.
double PictureCoverage(const std::vector<PageGraphic>& graphics, double pageWidth, double pageHeight) {
    if (!(pageWidth > 0) || !(pageHeight > 0)) return 0;
    std::vector<unsigned char> covered(kCoverageGrid * kCoverageGrid, 0);
    const double cellW = pageWidth / kCoverageGrid, cellH = pageHeight / kCoverageGrid;
    for (const PageGraphic& g : graphics) {
        if (!IsScanPicture(g) || !(g.width > 0) || !(g.height > 0)) continue;
        double left = g.left, top = g.top, right = g.left + g.width, bottom = g.top + g.height;
        if (g.clipBox[2] > g.clipBox[0] && g.clipBox[3] > g.clipBox[1]) {
            left = std::max(left, g.clipBox[0]);
            top = std::max(top, g.clipBox[1]);
            right = std::min(right, g.clipBox[2]);
            bottom = std::min(bottom, g.clipBox[3]);
        }
        // Cells whose centre lies inside.
        const int x0 = std::max(0, static_cast<int>(std::ceil(left / cellW - 0.5)));
        const int x1 = std::min(kCoverageGrid - 1, static_cast<int>(std::floor(right / cellW - 0.5)));
        const int y0 = std::max(0, static_cast<int>(std::ceil(top / cellH - 0.5)));
        const int y1 = std::min(kCoverageGrid - 1, static_cast<int>(std::floor(bottom / cellH - 0.5)));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) covered[static_cast<std::size_t>(y) * kCoverageGrid + x] = 1;
    }
    const auto count = std::count(covered.begin(), covered.end(), 1);
    return static_cast<double>(count) / (kCoverageGrid * kCoverageGrid);
}

// Only a line over a picture has pixels to hide; one over plain page (forced
// recognition of drawn text) has none.
bool OverPicture(const std::vector<PageGraphic>& graphics, double left, double top, double right, double bottom) {
    for (const PageGraphic& g : graphics)
        if (IsScanPicture(g) && g.left < right && left < g.left + g.width && g.top < bottom &&
            top < g.top + g.height)
            return true;
    return false;
}

std::string ProblemOf(RecognitionResult result) {
    switch (result) {
    case RecognitionResult::TooSmall: return "the page picture is too small to read";
    case RecognitionResult::Failed: return "the text recognition engine could not read the page picture";
    default: return std::string();
    }
}

}  // namespace

namespace {

unsigned char MedianOf(std::vector<unsigned char> values) {
    auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Each word's colour from the scan's own pixels. Words of about the line's
// colour take the line's, so that a line printed in one ink stays one run.
void TakeInkColours(const RgbView& picture, RecognisedPage& page) {
    for (RecognisedLine& line : page.lines) {
        std::array<std::vector<unsigned char>, 3> inks;
        for (RecognisedWord& word : line.words) {
            const auto colour = InkColour(picture, SourceArea(page, word.box));
            word.red = colour[0];
            word.green = colour[1];
            word.blue = colour[2];
            for (int c = 0; c < 3; ++c) inks[c].push_back(colour[c]);
        }
        if (line.words.empty()) continue;
        const std::array<unsigned char, 3> ink{MedianOf(inks[0]), MedianOf(inks[1]), MedianOf(inks[2])};
        for (RecognisedWord& word : line.words) {
            const std::array<unsigned char, 3> own{word.red, word.green, word.blue};
            bool same = true;
            for (int c = 0; c < 3; ++c) same = same && std::abs(int(own[c]) - int(ink[c])) <= kSameInkSpread;
            if (!same) continue;
            word.red = ink[0];
            word.green = ink[1];
            word.blue = ink[2];
        }
    }
}

}  // namespace

bool ParseOcrMode(const std::string& text, OcrMode& mode) {
    if (text == "auto") mode = OcrMode::Auto;
    else if (text == "off") mode = OcrMode::Off;
    else if (text == "force") mode = OcrMode::Force;
    else return false;
    return true;
}

bool IsScannedPage(const std::vector<CharRecord>& records, const std::vector<PageGraphic>& graphics,
                   double pageWidth, double pageHeight) {
    return !HasText(records) && PictureCoverage(graphics, pageWidth, pageHeight) >= kScannedPageCoverage;
}

PageRecognition::PageRecognition(const RecognitionOptions& options, std::function<bool()> stop)
    : options_(options), stop_(stop ? std::move(stop) : std::function<bool()>(&StopRequested)) {}

PageRecognition::~PageRecognition() = default;

bool PageRecognition::wanted(const std::vector<CharRecord>& records, const std::vector<PageGraphic>& graphics,
                             double pageWidth, double pageHeight) const {
    switch (options_.mode) {
    case OcrMode::Off: return false;
    case OcrMode::Force: return true;
    case OcrMode::Auto: return IsScannedPage(records, graphics, pageWidth, pageHeight);
    }
    return false;
}

bool PageRecognition::startEngine(std::string& problem) {
    if (recognizer_ && recognizer_->started()) return true;
    if (!startProblem_.empty()) {
        problem = startProblem_;
        return false;
    }
    const std::string languages = options_.languages.empty() ? DefaultRecognitionLanguages() : options_.languages;
    startProblem_ = CheckRecognitionLanguages(languages);
    if (startProblem_.empty()) {
        recognizer_ = std::make_unique<PageRecognizer>();
        recognizer_->setCancelCheck(stop_);
        if (!recognizer_->start(languages, startProblem_)) recognizer_.reset();
    }
    problem = startProblem_;
    return startProblem_.empty();
}

PageRecognitionOutcome PageRecognition::recognise(PDFDoc& doc, int page, double pointsPerInch, double pageWidth,
                                                  double pageHeight, std::vector<CharRecord>& records,
                                                  std::vector<PageGraphic>& graphics, bool& stopped) {
    PageRecognitionOutcome outcome;
    outcome.attempted = true;
    stopped = false;
    if (!startEngine(outcome.problem)) return outcome;
    // The page's points at pointsPerInch are those of the page pass.
    const double dpi = RecognitionDpi(pageWidth * 72 / pointsPerInch, pageHeight * 72 / pointsPerInch);
    if (dpi <= 0) {
        outcome.problem = "the page is too large to be read";
        return outcome;
    }
    if (!raster_) raster_ = std::make_unique<PageRaster>();
    if (!raster_->render(doc, page, dpi, stop_)) {
        stopped = stop_();
        raster_->clear();
        if (!stopped) outcome.problem = "the page could not be drawn for reading";
        return outcome;
    }
    RecognisedPage read;
    const RecognitionResult result = recognizer_->recognise(raster_->grey(), read);
    if (result != RecognitionResult::Ok) {
        stopped = result == RecognitionResult::Cancelled;
        outcome.problem = ProblemOf(result);
        raster_->clear();
        return outcome;
    }
    const double pointsPerPixel = pointsPerInch / dpi;
    const AffineMap sourceToPage{pointsPerPixel, 0, 0, pointsPerPixel, 0, 0};
    TakeInkColours(raster_->rgb(), read);
    records = RecognisedGlyphs(read, sourceToPage, pageWidth, pageHeight);
    for (const PixelBox& area : RecognisedLineAreas(read)) {
        const double margin = kCoverMarginPixels;
        const double left = (area.left - margin) * pointsPerPixel, top = (area.top - margin) * pointsPerPixel;
        const double right = (area.right + margin) * pointsPerPixel, bottom = (area.bottom + margin) * pointsPerPixel;
        if (!OverPicture(graphics, left, top, right, bottom)) continue;
        bool plain = false;
        const auto colour = raster_->colourAround(area, kCoverMarginPixels, kBackgroundRingPixels, plain);
        if (!plain) continue;  // a photo or a stamp around it: kept as it is
        graphics.push_back(TextAreaCover(left, top, right - left, bottom - top, colour, page, pageWidth, pageHeight));
    }
    raster_->clear();
    outcome.recognised = true;
    outcome.words = read.wordCount();
    outcome.meanConfidence = read.meanConfidence();
    return outcome;
}

}  // namespace lexaro
