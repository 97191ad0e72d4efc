#pragma once

#include <array>
#include <vector>

#include "pictures/CairoPictures.h"
#include "pictures/PageGraphic.h"

class GfxState;
class GfxAxialShading;

namespace lexaro {

// The axial shading as a linear gradient over the clip box, one pixel per
// point, through the clips in force; null when the box is empty.
// tMin and tMax bound the part of the axis the box covers.
SurfacePtr RenderAxialShading(GfxState* state, GfxAxialShading* shading, double tMin, double tMax,
                              const std::array<double, 4>& clipBox, const std::vector<ClipPolygon>& clips);

}  // namespace lexaro
