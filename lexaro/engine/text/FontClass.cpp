#include "text/FontClass.h"

#include <cctype>

#include "text/CollectorTunables.h"

namespace lexaro {

namespace {

// Lower-case words in family names; the first list a name holds a word of
// decides (so "DejaVuSansMono" is monospace and "LibertinusSans" sans).
const char* const kMonospaceWords[] = {"mono", "courier", "typewriter", "consol", "fixed"};
const char* const kSansWords[] = {"sans", "gothic", "grotesk", "helvet", "arial", "verdana", "tahoma", "futura"};
const char* const kSerifWords[] = {"serif", "roman", "times", "libertin", "garamond", "georgia", "palatin",
                                   "minion", "caslon", "baskerville", "bodoni", "century", "schoolbook",
                                   "cambria", "charter", "utopia", "bookman", "didot"};

std::string Lower(const std::string& text) {
    std::string lower = text;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

template <std::size_t N>
bool HoldsWord(const std::string& lowerName, const char* const (&words)[N]) {
    for (const char* word : words)
        if (lowerName.find(word) != std::string::npos) return true;
    return false;
}

// Courier squeezed or spread to the font's pitch keeps its columns and its
// look; only a much narrower font is nearer a proportional face.
bool PitchSuitsCourier(const FontDesign& design) {
    return design.pitchEms <= 0 || design.pitchEms >= kNarrowestCourierPitch;
}

}  // namespace

FontClass ClassOfFont(const std::string& pdfFontName, const FontDesign& design) {
    const std::string lower = Lower(pdfFontName);
    if (HoldsWord(lower, kMonospaceWords)) return FontClass::Monospace;
    if (HoldsWord(lower, kSansWords)) return FontClass::Sans;
    if (HoldsWord(lower, kSerifWords)) return FontClass::Serif;
    if (design.fixedPitch) return FontClass::Monospace;
    return design.serif ? FontClass::Serif : FontClass::Sans;
}

const char* ClassFallbackFace(const std::string& pdfFontName, const FontDesign& design) {
    switch (ClassOfFont(pdfFontName, design)) {
        case FontClass::Monospace:
            if (PitchSuitsCourier(design)) return "Courier New";
            return design.serif ? "Times New Roman" : "Arial";
        case FontClass::Serif:
            return "Times New Roman";
        case FontClass::Sans:
            break;
    }
    return "Arial";
}

}  // namespace lexaro
