#include "text/RecognitionEngine.h"

#include <leptonica/allheaders.h>
#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "text/OcrTunables.h"
#include "text/Speckles.h"
#include "text/WordShape.h"

namespace lexaro {

namespace {

struct PixDeleter {
    void operator()(PIX* pix) const { pixDestroy(&pix); }
};
using PixPtr = std::unique_ptr<PIX, PixDeleter>;

struct TextDeleter {
    void operator()(char* text) const { delete[] text; }
};
using TextPtr = std::unique_ptr<char[], TextDeleter>;

// Tesseract's own notes go nowhere: the user sees our messages only.
const std::vector<std::string> kQuietNames{"debug_file"};
const std::vector<std::string> kQuietValues{"/dev/null"};

PixPtr PixOf(const GreyPicture& picture) {
    PixPtr pix(pixCreate(picture.width, picture.height, 8));
    if (!pix) return nullptr;
    l_uint32* data = pixGetData(pix.get());
    const int wpl = pixGetWpl(pix.get());
    for (int y = 0; y < picture.height; ++y) {
        const unsigned char* row = picture.pixels + static_cast<std::size_t>(y) * picture.stride;
        l_uint32* line = data + static_cast<std::size_t>(y) * wpl;
        for (int x = 0; x < picture.width; ++x) SET_DATA_BYTE(line, x, row[x]);
    }
    const int dpi = static_cast<int>(std::lround(picture.dpi));
    pixSetResolution(pix.get(), dpi, dpi);
    return pix;
}

// The recogniser's own black and white picture of the upright page.
InkMask InkMaskOf(tesseract::TessBaseAPI& api) {
    InkMask mask;
    if (api.GetThresholdedImageScaleFactor() != 1) return mask;  // not in the words' pixels
    PixPtr binary(api.GetThresholdedImage());
    if (!binary || pixGetDepth(binary.get()) != 1) return mask;
    mask.width = pixGetWidth(binary.get());
    mask.height = pixGetHeight(binary.get());
    mask.ink.resize(static_cast<std::size_t>(mask.width) * mask.height);
    const l_uint32* data = pixGetData(binary.get());
    const int wpl = pixGetWpl(binary.get());
    for (int y = 0; y < mask.height; ++y) {
        const l_uint32* line = data + static_cast<std::size_t>(y) * wpl;
        for (int x = 0; x < mask.width; ++x)
            mask.ink[static_cast<std::size_t>(y) * mask.width + x] = GET_DATA_BIT(line, x) ? 1 : 0;
    }
    return mask;
}

// The upright picture's pixels to those of a picture of width w and height h
// that was turned clockwise by quarters quarter turns to make it.
AffineMap UnturnQuarters(int quarters, double w, double h) {
    switch (quarters) {
    case 1: return {0, -1, 1, 0, 0, h};
    case 2: return {-1, 0, 0, -1, w, h};
    case 3: return {0, 1, -1, 0, w, 0};
    default: return {1, 0, 0, 1, 0, 0};
    }
}

// The straightened picture's pixels to those of the picture of width w and
// height h it was turned from, clockwise by degrees about its centre.
AffineMap UnturnSkew(double degrees, double w, double h) {
    const double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
    const double cx = w / 2, cy = h / 2;
    return {c, -s, s, c, cx - c * cx - s * cy, cy + s * cx - c * cy};
}

PixelBox BoxAt(const tesseract::PageIterator& it, tesseract::PageIteratorLevel level) {
    int l = 0, t = 0, r = 0, b = 0;
    it.BoundingBox(level, &l, &t, &r, &b);
    return {double(l), double(t), double(r), double(b)};
}

RecognisedLine LineAt(const tesseract::ResultIterator& it) {
    RecognisedLine line;
    line.box = BoxAt(it, tesseract::RIL_TEXTLINE);
    float rowHeight = 0, descenders = 0, ascenders = 0;
    it.RowAttributes(&rowHeight, &descenders, &ascenders);
    line.xHeight = rowHeight - ascenders + descenders;
    line.ascender = ascenders;
    line.descender = -descenders;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (it.Baseline(tesseract::RIL_TEXTLINE, &x1, &y1, &x2, &y2))
        line.baseline = (y1 + y2) / 2.0;
    else
        line.baseline = line.box.bottom - line.descender;
    return line;
}

RecognisedWord WordAt(const tesseract::ResultIterator& it) {
    RecognisedWord word;
    word.box = BoxAt(it, tesseract::RIL_WORD);
    word.confidence = it.Confidence(tesseract::RIL_WORD);
    bool underlined = false, monospace = false, smallcaps = false;
    int pointSize = 0, fontId = 0;
    word.fontKnown = it.WordFontAttributes(&word.bold, &word.italic, &underlined, &monospace, &word.serif,
                                           &smallcaps, &pointSize, &fontId) != nullptr;
    if (!word.fontKnown) {
        word.bold = word.italic = false;
        word.serif = true;
    }
    return word;
}

// The face of each line and the weight of each word, from their strokes,
// where the recogniser tells neither.
void MeasureShapes(const InkMask& mask, RecognisedPage& page) {
    for (RecognisedLine& line : page.lines) {
        const bool serif = LooksSerif(StrokeContrast(mask, line.box));
        for (RecognisedWord& word : line.words) {
            if (word.fontKnown) continue;
            word.serif = serif;
            word.bold = LooksBold(StemWidth(mask, word.box, line.baseline, line.xHeight), line.xHeight);
        }
    }
}

void CollectLines(tesseract::TessBaseAPI& api, RecognisedPage& page) {
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (!it) return;
    it->Begin();
    do {
        if (it->Empty(tesseract::RIL_SYMBOL)) continue;
        if (page.lines.empty() || it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) page.lines.push_back(LineAt(*it));
        RecognisedLine& line = page.lines.back();
        if (line.words.empty() || it->IsAtBeginningOf(tesseract::RIL_WORD)) line.words.push_back(WordAt(*it));
        TextPtr text(it->GetUTF8Text(tesseract::RIL_SYMBOL));
        if (!text || !*text.get()) continue;
        line.words.back().symbols.push_back({text.get(), BoxAt(*it, tesseract::RIL_SYMBOL)});
    } while (it->Next(tesseract::RIL_SYMBOL));
    // A word of no symbols, and a line of no words, hold nothing to place.
    for (RecognisedLine& line : page.lines)
        line.words.erase(std::remove_if(line.words.begin(), line.words.end(),
                                        [](const RecognisedWord& w) { return w.symbols.empty(); }),
                         line.words.end());
    page.lines.erase(std::remove_if(page.lines.begin(), page.lines.end(),
                                    [](const RecognisedLine& l) { return l.words.empty(); }),
                     page.lines.end());
}

// Tesseract's word: the quarter turns clockwise that make the text upright.
int UprightQuarters(tesseract::TessBaseAPI& osd, PIX* pix) {
    osd.SetPageSegMode(tesseract::PSM_OSD_ONLY);
    // The orientation shows as well at half the resolution, in a quarter of
    // the time.
    const int dpi = pixGetXRes(pix);
    const bool halve = dpi >= 2 * kOrientationDpi;
    PixPtr half(halve ? pixScaleAreaMap2(pix) : pixClone(pix));
    if (!half) return 0;
    osd.SetImage(half.get());
    osd.SetSourceResolution(halve ? dpi / 2 : dpi);
    int degrees = 0;
    float confidence = 0, scriptConfidence = 0;
    const char* script = nullptr;
    const bool found = osd.DetectOrientationScript(&degrees, &confidence, &script, &scriptConfidence);
    osd.Clear();
    if (!found || confidence < kMinOrientationConfidence) return 0;
    // degrees: how far the text is turned clockwise; turning the picture
    // back the other way makes it upright.
    return (4 - ((degrees / 90) % 4 + 4) % 4) % 4;
}

}  // namespace

// Reads page pictures with Tesseract: the text engine for the job's
// languages and, when its data is installed, the orientation engine.
class TesseractEngine final : public RecognitionEngine {
public:
    bool start(const std::string& languages, std::string& error) override;
    RecognitionResult recognise(const GreyPicture& picture, RecognisedPage& page,
                                const std::function<bool()>& cancel) override;

private:
    tesseract::TessBaseAPI text_;
    tesseract::TessBaseAPI orientation_;
    bool started_ = false;
    bool orientationReady_ = false;
};

bool TesseractEngine::start(const std::string& languages, std::string& error) {
    // One recognition thread per job: -j gives the parallelism. Tesseract's
    // parallel loops ask for their own thread counts, which only a ceiling of
    // no active parallel level holds down (OMP_THREAD_LIMIT is read once, as
    // the library loads).
    omp_set_max_active_levels(0);
    // Leptonica's complaints about a picture reach the user as our message.
    setMsgSeverity(L_SEVERITY_NONE);
    if (text_.Init(nullptr, languages.c_str(), tesseract::OEM_LSTM_ONLY, nullptr, 0, &kQuietNames, &kQuietValues,
                   false) != 0) {
        error = "the text recognition engine could not start for the languages " + languages;
        return false;
    }
    // Without the orientation data every page is read as it lies.
    orientationReady_ = orientation_.Init(nullptr, "osd", tesseract::OEM_TESSERACT_ONLY, nullptr, 0,
                                                          &kQuietNames, &kQuietValues, false) == 0;
    started_ = true;
    return true;
}

RecognitionResult TesseractEngine::recognise(const GreyPicture& picture, RecognisedPage& page,
                                             const std::function<bool()>& cancel) {
    page = RecognisedPage();
    page.dpi = picture.dpi;
    if (!started_) return RecognitionResult::Failed;
    if (!picture.pixels || picture.width < kMinRecognitionSide || picture.height < kMinRecognitionSide)
        return RecognitionResult::TooSmall;
    PixPtr source = PixOf(picture);
    if (!source) return RecognitionResult::Failed;
    // Stray dots read as marks of their own: they stretch words and lines
    // and make lines of noise that push the real ones apart. A median takes
    // them out and leaves strokes of print size as they are.
    if (IsSpeckled(picture)) {
        source.reset(pixMedianFilter(source.get(), kDespeckleSide, kDespeckleSide));
        if (!source) return RecognitionResult::Failed;
    }

    const int quarters = orientationReady_ ? UprightQuarters(orientation_, source.get()) : 0;
    // Each step takes a while on a full page: a stop is asked between them too.
    if (cancel && cancel()) return RecognitionResult::Cancelled;
    PixPtr turned(quarters == 0 ? pixClone(source.get()) : pixRotateOrth(source.get(), quarters));
    if (!turned) return RecognitionResult::Failed;
    source.reset();
    page.orientation = (4 - quarters) % 4 * 90;
    page.uprightToSource = UnturnQuarters(quarters, picture.width, picture.height);

    l_float32 angle = 0, confidence = 0;
    PixPtr upright(pixDeskewGeneral(turned.get(), 0, 0, 0, 0, 0, &angle, &confidence));
    if (!upright) return RecognitionResult::Failed;
    if (cancel && cancel()) return RecognitionResult::Cancelled;
    if (upright.get() != turned.get()) {
        page.skew = angle;
        page.uprightToSource = Compose(
            UnturnSkew(angle, pixGetWidth(turned.get()), pixGetHeight(turned.get())), page.uprightToSource);
    }
    turned.reset();

    tesseract::TessBaseAPI& api = text_;
    api.SetPageSegMode(tesseract::PSM_AUTO);
    api.SetImage(upright.get());
    api.SetSourceResolution(static_cast<int>(std::lround(picture.dpi)));
    tesseract::ETEXT_DESC monitor;
    monitor.cancel = [](void* self, int) {
        const auto& check = *static_cast<const std::function<bool()>*>(self);
        return check && check();
    };
    monitor.cancel_this = const_cast<std::function<bool()>*>(&cancel);
    const int status = api.Recognize(&monitor);
    if (status == 0) {
        CollectLines(api, page);
        MeasureShapes(InkMaskOf(api), page);
    }
    api.Clear();
    if (cancel && cancel()) return RecognitionResult::Cancelled;
    return status == 0 ? RecognitionResult::Ok : RecognitionResult::Failed;
}

extern "C" __attribute__((visibility("default"))) RecognitionEngine* lexaro_new_recognition_engine(
    int interfaceVersion) {
    if (interfaceVersion != kRecognitionInterfaceVersion) return nullptr;
    return new (std::nothrow) TesseractEngine();
}

}  // namespace lexaro
