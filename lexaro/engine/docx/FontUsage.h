#pragma once

#include <array>
#include <map>
#include <set>
#include <string>

namespace lexaro {

// The four faces of a family a run can ask for, in the order the font table
// names their embeddings (w:embedRegular, w:embedBold, w:embedItalic,
// w:embedBoldItalic).
enum FaceStyle : int { kRegularFace = 0, kBoldFace = 1, kItalicFace = 2, kBoldItalicFace = 3 };
constexpr int kFaceStyles = 4;
inline int FaceStyleOf(bool bold, bool italic) { return (bold ? kBoldFace : 0) | (italic ? kItalicFace : 0); }

// What the document asks of one font name: the faces its runs use and, when
// kept, the characters each face shows.
struct FontUse {
    std::array<bool, kFaceStyles> faces{};
    std::array<std::set<char32_t>, kFaceStyles> characters;
};

// The fonts a document's runs and paragraph marks name (w:rFonts), gathered
// while the pages are written, for the font table and the fonts carried in
// the package. It holds one entry per name, so it stays small whatever the
// page count; the characters (kept only when asked for) are bounded by the
// fonts' repertoires.
class FontUsage {
public:
    explicit FontUsage(bool keepCharacters = false) : keepCharacters_(keepCharacters) {}

    // A w:rFonts name written in run properties; empty names are none.
    void noteFont(const std::string& name);
    // A run's text in a face of the font.
    void noteRun(const std::string& name, bool bold, bool italic, const std::string& text);

    // By name, in byte order (the order the font table lists them).
    const std::map<std::string, FontUse>& fonts() const { return fonts_; }
    bool keepsCharacters() const { return keepCharacters_; }

    // The usage the run writers of this thread report to, or null. The job
    // sets it around the emission of each page (Recording), so that every
    // writer of run properties reports without being handed it.
    static FontUsage* recording();

    class Recording {
    public:
        explicit Recording(FontUsage* usage);
        ~Recording();
        Recording(const Recording&) = delete;
        Recording& operator=(const Recording&) = delete;

    private:
        FontUsage* previous_;
    };

private:
    FontUse& use(const std::string& name);

    bool keepCharacters_;
    std::map<std::string, FontUse> fonts_;
    // Consecutive runs mostly share their font: the last entry is kept at hand.
    std::string lastName_;
    FontUse* last_ = nullptr;
};

}  // namespace lexaro
