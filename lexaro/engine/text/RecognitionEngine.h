#pragma once

#include <functional>
#include <string>

#include "text/PageRecognizer.h"

namespace lexaro {

// What the recognition module gives the engine: Tesseract and Leptonica are
// linked into the module only, so a process pays for their libraries when a
// page is first read, not at every start. Both sides are built together;
// the version guards against a module left from another build.
class RecognitionEngine {
public:
    virtual ~RecognitionEngine() = default;

    // As PageRecognizer::start.
    virtual bool start(const std::string& languages, std::string& error) = 0;

    // As PageRecognizer::recognise; cancel may be empty.
    virtual RecognitionResult recognise(const GreyPicture& picture, RecognisedPage& page,
                                        const std::function<bool()>& cancel) = 0;
};

constexpr int kRecognitionInterfaceVersion = 1;

// The module's one entry point: a new engine, or null when the module was
// built for another interface version. The caller owns the engine.
using NewRecognitionEngineFn = RecognitionEngine* (*)(int interfaceVersion);
constexpr const char kNewRecognitionEngineSymbol[] = "lexaro_new_recognition_engine";

}  // namespace lexaro
