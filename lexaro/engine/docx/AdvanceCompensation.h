#pragma once

#include <vector>

namespace lexaro {

// One glyph of a line as advance compensation sees it.
struct CompensatedGlyph {
    int characters = 0;      // characters it writes; each gets the run's spacing
    double wantedTwips = 0;  // extra its characters need together so that the next glyph starts where the PDF has it
    bool wordEdge = false;   // a word, a blank or a gap starts here: its place is kept
    bool runStart = false;   // a run starts here anyway (another style, a link)
    bool restart = false;    // its place is known without the glyphs before (a tab stop): nothing carried
    bool last = false;       // nothing follows before the line's end or a tab: the place after it is not kept
    double mostTwips = 1e9;  // the most spacing its characters may take (letters spread further read as single letters)
};

// The w:spacing of every glyph (twentieths of a point per character), so that
// readers, which add a run's spacing after each of its characters (LibreOffice
// not a negative one after the last character of a run another run follows), start
// every word edge and run within toleranceTwips of its wanted place, with as
// few changes of spacing (runs) as that allows. Runs change spacing at word
// edges, inside a word only when one spacing cannot keep its end. A word
// that would need more than its glyphs' mostTwips takes that much and leaves
// the rest to the blank after it. What rounding leaves over is carried along
// the line, so error does not add up.
std::vector<int> CompensatedSpacing(const std::vector<CompensatedGlyph>& glyphs, double toleranceTwips);

}  // namespace lexaro
