#pragma once

#include <vector>

#include "pictures/PageGraphic.h"

class GfxPath;

namespace lexaro {

// The path's construction steps in device space. Poppler closes a subpath by
// adding a line back to its start; that line is folded into the closing mark
// so that a rectangle reads as a move and three lines, the third closing.
std::vector<PathSegment> CaptureSegments(const GfxPath& path, const double* ctm);

// The path as a clipping polygon in device space, curves flattened.
ClipPolygon CaptureClipPolygon(const GfxPath& path, const double* ctm, bool evenOdd);

}  // namespace lexaro
