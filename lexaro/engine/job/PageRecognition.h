#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pictures/PageGraphic.h"
#include "text/CharRecord.h"

class PDFDoc;

namespace lexaro {

class PageRecognizer;
class PageRaster;

// Which pages are read by text recognition.
enum class OcrMode {
    Auto,   // scanned pages: no text, pictures over most of the page
    Off,    // none
    Force,  // every page; its own text gives way to the recognised text
};

// "auto", "off", "force"; false for anything else.
bool ParseOcrMode(const std::string& text, OcrMode& mode);

struct RecognitionOptions {
    OcrMode mode = OcrMode::Auto;
    std::string languages;  // Tesseract's names joined by '+'; empty: DefaultRecognitionLanguages()
};

// What recognition did with one page.
struct PageRecognitionOutcome {
    bool attempted = false;   // the page was to be read
    bool recognised = false;  // and was read
    std::size_t words = 0;
    double meanConfidence = 0;  // 0 to 100
    std::string problem;        // why it was not read, for the user
};

// A page with no text at all (drawn or hidden) whose pictures (not shadings
// or pattern tiles) cover at least kScannedPageCoverage of it.
bool IsScannedPage(const std::vector<CharRecord>& records, const std::vector<PageGraphic>& graphics,
                   double pageWidth, double pageHeight);

// The job's text recognition: decides which pages to read, draws them at the
// recognition resolution, reads them and puts the words on the page as
// glyph records, with the scan's text areas painted over in their
// background colour. The engine starts on the first page that needs it.
class PageRecognition {
public:
    // stop: whether to give up the page under way (drawing or reading it);
    // by default a stop signal.
    explicit PageRecognition(const RecognitionOptions& options, std::function<bool()> stop = nullptr);
    ~PageRecognition();
    PageRecognition(const PageRecognition&) = delete;
    PageRecognition& operator=(const PageRecognition&) = delete;

    bool wanted(const std::vector<CharRecord>& records, const std::vector<PageGraphic>& graphics, double pageWidth,
                double pageHeight) const;

    // Reads page of doc (page pass at pointsPerInch: 72, less for pages
    // scaled down). On success the records are replaced by the recognised
    // ones and the covers appended to graphics; on failure both stay as they
    // are. stopped: a stop signal came during the work.
    PageRecognitionOutcome recognise(PDFDoc& doc, int page, double pointsPerInch, double pageWidth,
                                     double pageHeight, std::vector<CharRecord>& records,
                                     std::vector<PageGraphic>& graphics, bool& stopped);

private:
    bool startEngine(std::string& problem);

    RecognitionOptions options_;
    std::function<bool()> stop_;
    std::unique_ptr<PageRecognizer> recognizer_;
    std::unique_ptr<PageRaster> raster_;
    std::string startProblem_;  // the engine could not start: every page says why
};

}  // namespace lexaro
