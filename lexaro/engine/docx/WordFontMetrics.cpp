/*
 * Measures text in the font a reader would pick for it. lookUp resolves a name and style to a font
 * file once and keeps the opened face, or a null for failure, for the life of the instance;
 * advanceEms then adds up per-character advances, which each face reads from FreeType on first use
 * and keeps. Nothing here is locked, so a face belongs to the thread whose instance returned it.
 */
#include "docx/WordFontMetrics.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include "base/Utf8.h"
#include "text/FontconfigFamily.h"

namespace lexaro {

namespace {

// Code points below this are cached in an array, the rest in a map.
constexpr char32_t kDirectCodePoints = 0x3000;
// A cached advance not read yet; a character the face has no glyph for.
constexpr float kUnread = -2;
// Exact as a float too, so a missing glyph read back from the array still compares equal in
// advanceEms.
constexpr double kMissing = -1;

}  // namespace

struct WordFontMetrics::Library {
    FT_Library ft = nullptr;
    Library() {
        if (FT_Init_FreeType(&ft) != 0) ft = nullptr;
    }
    ~Library() {
        if (ft) FT_Done_FreeType(ft);
    }
};

class WordFontMetrics::Face {
public:
    explicit Face(FT_Face face) : face_(face), direct_(kDirectCodePoints, kUnread) {}
    ~Face() { FT_Done_Face(face_); }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    double advance(char32_t cp) {
        if (cp < kDirectCodePoints) {
            float& slot = direct_[cp];
            if (slot == kUnread) slot = static_cast<float>(read(cp));
            return slot;
        }
        auto found = others_.find(cp);
        if (found == others_.end()) found = others_.emplace(cp, read(cp)).first;
        return found->second;
    }

private:
    // Unscaled advances are in font units, so dividing by the em size gives ems: 1139 units of
    // 2048 are about 0.556. A failed read counts as zero width, not as a missing character.
    double read(char32_t cp) const {
        const FT_UInt glyph = FT_Get_Char_Index(face_, cp);
        if (glyph == 0) return kMissing;
        FT_Fixed units = 0;
        if (FT_Get_Advance(face_, glyph, FT_LOAD_NO_SCALE, &units) != 0 || face_->units_per_EM == 0) return 0;
        return static_cast<double>(units) / face_->units_per_EM;
    }

    FT_Face face_;
    std::vector<float> direct_;  // ems, or kUnread
    std::unordered_map<char32_t, double> others_;
};

WordFontMetrics::WordFontMetrics() : library_(new Library) {}
WordFontMetrics::~WordFontMetrics() {
    faces_.clear();  // faces go before their library
}

WordFontMetrics& WordFontMetrics::forThisThread() {
    thread_local WordFontMetrics metrics;
    return metrics;
}

WordFontMetrics::Face* WordFontMetrics::lookUp(const std::string& name, bool bold, bool italic) {
    std::string key = name;
    key += bold ? "\x01" : "\x02";
    key += italic ? "\x01" : "\x02";
    auto found = faces_.find(key);
    if (found == faces_.end()) {
        std::unique_ptr<Face> face;
        const InstalledFace file = library_->ft ? ReaderFaceFor(name, bold, italic) : InstalledFace();
        FT_Face ft = nullptr;
        if (!file.path.empty() && FT_New_Face(library_->ft, file.path.c_str(), file.index, &ft) == 0) {
            if (ft->units_per_EM != 0)
                face.reset(new Face(ft));
            else
                FT_Done_Face(ft);
        }
        // A null is stored as well, so a font that cannot be found is not searched for again.
        found = faces_.emplace(std::move(key), std::move(face)).first;
    }
    looked_ = true;
    lastName_ = name;
    lastBold_ = bold;
    lastItalic_ = italic;
    lastFace_ = found->second.get();
    return lastFace_;
}

double WordFontMetrics::advanceEms(Face* face, const std::string& text, int& characters) {
    characters = 0;
    double ems = 0;
    bool missing = false;
    for (std::size_t at = 0; at < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        const char32_t cp = lead < 0x80 ? (++at, lead) : NextUtf8CodePoint(text, at);  // ASCII without a call
        // Without a face every character counts as zero wide, so the sum is 0, not negative.
        const double advance = face ? face->advance(cp) : 0.0;
        // The loop goes on, so characters is the full count even when the result is -1.
        if (advance == kMissing) missing = true;
        ems += advance;
        ++characters;
    }
    return missing ? -1 : ems;
}

}  // namespace lexaro
