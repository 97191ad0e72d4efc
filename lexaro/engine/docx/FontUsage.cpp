#include "docx/FontUsage.h"

#include "base/Utf8.h"

namespace lexaro {

namespace {

thread_local FontUsage* tRecording = nullptr;

}  // namespace

FontUsage* FontUsage::recording() { return tRecording; }

FontUsage::Recording::Recording(FontUsage* usage) : previous_(tRecording) { tRecording = usage; }

FontUsage::Recording::~Recording() { tRecording = previous_; }

FontUse& FontUsage::use(const std::string& name) {
    if (last_ && name == lastName_) return *last_;
    last_ = &fonts_[name];  // map nodes stay put as others are added
    lastName_ = name;
    return *last_;
}

void FontUsage::noteFont(const std::string& name) {
    if (!name.empty()) use(name);
}

void FontUsage::noteRun(const std::string& name, bool bold, bool italic, const std::string& text) {
    if (name.empty()) return;
    FontUse& font = use(name);
    const int style = FaceStyleOf(bold, italic);
    font.faces[style] = true;
    if (!keepCharacters_) return;
    std::set<char32_t>& characters = font.characters[style];
    for (std::size_t at = 0; at < text.size();) characters.insert(NextUtf8CodePoint(text, at));
}

}  // namespace lexaro
