#pragma once

#include <vector>

#include "text/CharRecord.h"

namespace lexaro {

// Removes from the page's upright records each glyph that repeats the text of
// one drawn before it, starting within kRepeatAdvance along the baseline
// (and covering it for the most part) and sitting within kRepeatBaseShift
// across it: the copies a fake bold or a drop
// shadow is drawn with. Copies of one colour leave the first, visible when
// any copy is and bold when one lay sideways of it; a visible copy of
// another colour, drawn on top of a shadow, takes the shadow's place. Runs before the layout, while no
// index into the records is held.
void DropRepeatedGlyphs(std::vector<CharRecord>& records);

}  // namespace lexaro
