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
};

// The w:spacing of every glyph (twentieths of a point per character), so that
// readers, which add a run's spacing after each of its characters, start
// every word edge and run within toleranceTwips of its wanted place, with as
// few changes of spacing (runs) as that allows. Runs change spacing at word
// edges, inside a word only when one spacing cannot keep its end. What
// rounding leaves over is carried along the line, so error does not add up.
std::vector<int> CompensatedSpacing(const std::vector<CompensatedGlyph>& glyphs, double toleranceTwips);

}  // namespace lexaro
