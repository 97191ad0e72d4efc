#pragma once

#include <vector>

#include "pictures/CairoPictures.h"
#include "pictures/PageGraphic.h"

namespace lexaro {

// left, top, width, height, rotation and flipY from the picture's ctm.
void PlacePicture(PageGraphic& picture);

// The clipping polygons that actually cut the picture: not page-sized and
// not holding the picture's box within theirs.
std::vector<const ClipPolygon*> ClipsThatCut(const PageGraphic& picture);

// Narrows the context's clip to the polygon's rings, with its fill rule.
void ClipToPolygon(cairo_t* cr, const ClipPolygon& clip);

// Draws the picture as the page shows it, through the clips, into a
// transparent picture of the clip box; the placement becomes the clip box.
// Null (placement unchanged) when the picture is too small or the clip box empty.
// For an upright picture under clips that are all upright rectangles: the
// placement narrowed to the part they show and g.crop set to the shares
// they hide, so the stored picture (a JPEG) is kept whole and readers crop
// it. False, leaving g alone, for any other picture or clip.
bool CropToRectangles(PageGraphic& g, const std::vector<const ClipPolygon*>& clips);

SurfacePtr CutToClips(cairo_surface_t* picture, PageGraphic& placement,
                      const std::vector<const ClipPolygon*>& clips);

}  // namespace lexaro
