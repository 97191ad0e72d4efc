#pragma once

#include <functional>
#include <memory>
#include <string>

#include "text/RecognisedPage.h"

namespace lexaro {

// An 8-bit grey picture, rows top-down, as the recogniser reads it.
struct GreyPicture {
    const unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;  // bytes from one row to the next
    double dpi = 0;
};

enum class RecognitionResult {
    Ok,
    Cancelled,     // the cancel check said stop
    TooSmall,      // no picture to read
    Failed,        // the recogniser gave up on the picture
};

// Reads the words of page pictures with Tesseract: one engine per job,
// started once for its languages, one thread.
class PageRecognizer {
public:
    PageRecognizer();
    ~PageRecognizer();
    PageRecognizer(const PageRecognizer&) = delete;
    PageRecognizer& operator=(const PageRecognizer&) = delete;

    // languages: Tesseract's names joined by '+' ("eng+deu"), checked by
    // CheckRecognitionLanguages first. False with a message when the engine
    // cannot start.
    bool start(const std::string& languages, std::string& error);
    bool started() const;

    // Asked between steps of the recognition; true stops it.
    using CancelCheck = std::function<bool()>;
    void setCancelCheck(CancelCheck check) { cancel_ = std::move(check); }

    // Turns the picture upright (orientation, then skew) and reads it.
    RecognitionResult recognise(const GreyPicture& picture, RecognisedPage& page);

private:
    struct Engines;
    std::unique_ptr<Engines> engines_;
    CancelCheck cancel_;
};

}  // namespace lexaro
