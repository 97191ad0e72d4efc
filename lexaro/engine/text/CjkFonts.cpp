#include "text/CjkFonts.h"

#include <fontconfig/fontconfig.h>

#include <atomic>
#include <mutex>

#include "job/MessageSink.h"

namespace lexaro {

namespace {

// Letters only: the CJK punctuation and full-width forms also turn up in
// documents that need no CJK font.
bool IsCjkLetter(unsigned int c) {
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3130 && c <= 0x318F) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x3134F);
}

bool SomeFontCovers(const char* language) {
    FcPattern* pattern = FcPatternCreate();
    FcLangSet* languages = FcLangSetCreate();
    FcLangSetAdd(languages, reinterpret_cast<const FcChar8*>(language));
    FcPatternAddLangSet(pattern, FC_LANG, languages);
    FcObjectSet* fields = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, fields);
    const bool found = fonts && fonts->nfont > 0;
    if (fonts) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(fields);
    FcLangSetDestroy(languages);
    FcPatternDestroy(pattern);
    return found;
}

}  // namespace

bool CjkFontInstalled() {
    static std::once_flag asked;
    static bool installed = false;
    std::call_once(asked, [] {
        installed = FcInit() && (SomeFontCovers("zh-cn") || SomeFontCovers("ja") || SomeFontCovers("ko"));
    });
    return installed;
}

void NoteCjkLetter(unsigned int codePoint) {
    static std::atomic<bool> noted{false};
    if (noted.load(std::memory_order_relaxed) || !IsCjkLetter(codePoint)) return;
    if (noted.exchange(true) || CjkFontInstalled()) return;
    ShowMessage("Lexaro",
                "This document holds Chinese, Japanese or Korean text, but no font for it is installed. The text "
                "is converted, but readers show it only with such a font: install the package fonts-noto-cjk.");
}

}  // namespace lexaro
