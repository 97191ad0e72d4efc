#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace lexaro {

// The advances of the faces a reader lays a run out with: the face
// fontconfig resolves for the run's w:rFonts name, weight and slant, read
// with FreeType. Faces and advances are cached; one instance per thread
// (FreeType's library is not shared between threads).
class WordFontMetrics {
public:
    class Face;

    WordFontMetrics();
    ~WordFontMetrics();
    WordFontMetrics(const WordFontMetrics&) = delete;
    WordFontMetrics& operator=(const WordFontMetrics&) = delete;

    // The calling thread's instance.
    static WordFontMetrics& forThisThread();

    // The face for a Word font name (ReaderFaceFor); null when fontconfig knows no face of
    // that name (only a generic fallback) or FreeType cannot open it.
    // Consecutive glyphs mostly share their font: the last answer comes
    // without a call.
    Face* face(const std::string& name, bool bold, bool italic) {
        if (looked_ && bold == lastBold_ && italic == lastItalic_ && name == lastName_) return lastFace_;
        return lookUp(name, bold, italic);
    }

    // The advance of UTF-8 text in ems (1.0 is the font size) and the number
    // of characters it holds; negative when the face lacks one of them (a
    // reader takes it from another face).
    double advanceEms(Face* face, const std::string& text, int& characters);

private:
    Face* lookUp(const std::string& name, bool bold, bool italic);

    struct Library;
    std::unique_ptr<Library> library_;
    std::unordered_map<std::string, std::unique_ptr<Face>> faces_;  // key: name + style; null: none
    // The last lookup: consecutive glyphs mostly share their font.
    bool looked_ = false;
    std::string lastName_;
    bool lastBold_ = false, lastItalic_ = false;
    Face* lastFace_ = nullptr;
};

}  // namespace lexaro
