#pragma once

#include <array>
#include <functional>
#include <vector>

#include "pictures/CairoPictures.h"
#include "pictures/PageGraphic.h"

class GfxState;
class GfxAxialShading;
class GfxRadialShading;
class GfxFunctionShading;
class GfxGouraudTriangleShading;
class GfxPatchMeshShading;

namespace lexaro {

// Shadings are smooth: a picture of about this many pixels shows them well,
// whatever the size of the page.
constexpr double kMaxShadingPixels = 4.0e6;

// A picture of the clip box (x min, y min, x max, y max in device space) at
// one pixel per point, or fewer where the box is larger than
// kMaxShadingPixels, clipped to the clips in force, with paint called on a
// context whose user space is the device space. Null when the box is empty.
SurfacePtr DrawShading(const std::array<double, 4>& clipBox, const std::vector<ClipPolygon>& clips,
                       const std::function<void(cairo_t*)>& paint);

// Painters for DrawShading, one per kind of shading; the state gives the
// shading space. tMin, tMax (sMin, sMax) bound the part of the axis
// (of the circles) the clip box covers.
void PaintAxialShading(cairo_t* cr, GfxState* state, GfxAxialShading* shading, double tMin, double tMax);
void PaintRadialShading(cairo_t* cr, GfxState* state, GfxRadialShading* shading, double sMin, double sMax);
void PaintFunctionShading(cairo_t* cr, GfxState* state, GfxFunctionShading* shading);
void PaintGouraudShading(cairo_t* cr, GfxState* state, GfxGouraudTriangleShading* shading);
void PaintPatchMeshShading(cairo_t* cr, GfxState* state, GfxPatchMeshShading* shading);

}  // namespace lexaro
