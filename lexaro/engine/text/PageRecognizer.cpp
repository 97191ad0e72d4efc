#include "text/PageRecognizer.h"

#include "text/RecognitionModule.h"

namespace lexaro {

struct PageRecognizer::Engines {
    std::unique_ptr<RecognitionEngine> engine;
};

PageRecognizer::PageRecognizer() = default;
PageRecognizer::~PageRecognizer() = default;

bool PageRecognizer::started() const { return engines_ != nullptr; }

bool PageRecognizer::start(const std::string& languages, std::string& error) {
    // Tesseract's libraries are loaded here, by the first page to be read.
    const NewRecognitionEngineFn newEngine = LoadRecognitionModule(error);
    if (!newEngine) return false;
    auto engines = std::make_unique<Engines>();
    engines->engine.reset(newEngine(kRecognitionInterfaceVersion));
    if (!engines->engine) {
        error = std::string("the text recognition module ") + kRecognitionModuleFile +
                " was built for another version of this program";
        return false;
    }
    if (!engines->engine->start(languages, error)) return false;
    engines_ = std::move(engines);
    return true;
}

RecognitionResult PageRecognizer::recognise(const GreyPicture& picture, RecognisedPage& page) {
    if (!engines_) {
        page = RecognisedPage();
        page.dpi = picture.dpi;
        return RecognitionResult::Failed;
    }
    return engines_->engine->recognise(picture, page, cancel_);
}

}  // namespace lexaro
