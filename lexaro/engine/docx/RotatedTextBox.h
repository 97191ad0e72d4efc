#pragma once

#include <functional>
#include <vector>

#include "docx/XmlWriter.h"
#include "layout/RotatedText.h"

namespace lexaro {

// A text box for a rotated line: the unrotated box (points, from the page's
// top-left) that, turned about its centre by rotation degrees clockwise,
// puts the line's baseline where the page has it.
//
// Quarter turns are written as upright boxes with vertical text instead
// (readers that cannot turn a text box's text still set vertical text): the
// box is then the turned box's outline and rotation is 0.
struct TextBoxPlacement {
    double left = 0, top = 0, width = 0, height = 0;
    int rotation = 0;       // degrees clockwise, [0, 360)
    const char* textFlow = "horz";  // wps:bodyPr/@vert: horz, vert (turned 90) or vert270 (turned 270)
    double lineHeight = 0;  // of the box's one paragraph
};

TextBoxPlacement PlaceRotatedLine(const RotatedLine& line);

// Drawing ids of text boxes: a page's boxes take kTextBoxIdsPerPage ids from
// 1 + page * kTextBoxIdsPerPage on, unique in the document.
constexpr unsigned int kTextBoxIdsPerPage = 10000;
// Stacking heights of text boxes start here, above the page's pictures.
constexpr unsigned int kTextBoxHeightBase = 251658240;

// Opens w:r, the drawing anchored to the page, the shape and its
// w:txbxContent; the caller writes the box's paragraph and then closes with
// EndTextBox. id: the drawing's id, unique in the document.
void StartTextBox(XmlWriter& xml, const TextBoxPlacement& box, unsigned int id);
void EndTextBox(XmlWriter& xml, const TextBoxPlacement& box);

// Each of the page's rotated lines in a text box of its own; paragraph
// writes a line's paragraph into the open box. A page's ids run out only on
// absurd pages: the remaining lines join the last box rather than be lost
// or share an id.
void WriteRotatedLines(XmlWriter& xml, const std::vector<RotatedLine>& lines, int page,
                       const std::function<void(const RotatedLine&)>& paragraph);

}  // namespace lexaro
