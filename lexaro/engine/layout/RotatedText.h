#pragma once

#include <cstddef>
#include <vector>

#include "text/CharRecord.h"

namespace lexaro {

// A line of text that does not run left to right: its glyphs in reading
// order, with the start of its baseline and its direction.
struct RotatedLine {
    std::vector<std::size_t> glyphs;  // indices into the page's record list
    double angle = 0;                 // degrees clockwise on the page (as CharRecord::angle), (0, 360)
    double originX = 0, originY = 0;  // start of the baseline, points
    double length = 0;                // along the baseline, points
    double fontSize = 0;              // the line's largest
};

// Groups the records of angle other than 0 into lines along their direction
// and appends a space record where a gap between two of them makes one.
std::vector<RotatedLine> BuildRotatedLines(std::vector<CharRecord>& records);

}  // namespace lexaro
