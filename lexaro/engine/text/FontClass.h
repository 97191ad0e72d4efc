#pragma once

#include <string>

namespace lexaro {

// What a PDF says of a font's design.
struct FontDesign {
    bool serif = false;       // the descriptor's serif flag
    bool fixedPitch = false;  // the fixed-pitch flag, or nearly every glyph one advance
    double pitchEms = 0;      // that advance in ems (1.0 is the font size); 0 when unknown
};

enum class FontClass { Sans, Serif, Monospace };

// The class of a font from its name's words (a family that says "Mono",
// "Sans" or "Serif", or a well-known one), else from its design flags;
// Sans when nothing tells.
FontClass ClassOfFont(const std::string& pdfFontName, const FontDesign& design);

// The Office face with the metrics of the font's class: Times New Roman,
// Arial, or Courier New for a fixed-pitch font not much narrower than
// Courier's 0.6 em (a narrower one is set in the face of its other class,
// whose glyphs are nearer its widths).
const char* ClassFallbackFace(const std::string& pdfFontName, const FontDesign& design);

}  // namespace lexaro
