#include <cmath>
#include <cstdio>

#include "pictures/CairoPictures.h"
#include "docx/PictureRegistry.h"
#include "docx/Vml.h"
#include "pictures/PicturePreparation.h"

namespace lexaro {

namespace {

// Merges the mask into the picture's file; false when they do not pair up.
bool MergeSoftMaskFiles(PageGraphic& picture, const PageGraphic& mask) {
    SurfacePtr image = LoadPng(picture.filePath);
    SurfacePtr alpha = LoadPng(mask.filePath);
    if (!image || !alpha) return false;
    SurfacePtr merged = MergeSoftMask(image.get(), alpha.get());
    if (!merged || !SavePng(merged.get(), picture.filePath)) return false;
    std::remove(mask.filePath.c_str());
    picture.hasTransparency = true;
    return true;
}

void ExpandTile(PageGraphic& tile) {
    SurfacePtr pixels = LoadPng(tile.filePath);
    if (!pixels) return;
    const int w = static_cast<int>(std::lround(tile.width));
    const int h = static_cast<int>(std::lround(tile.height));
    SurfacePtr expanded = RepeatTile(pixels.get(), w, h);
    if (!expanded) return;
    std::remove(tile.filePath.c_str());
    if (SavePng(expanded.get(), tile.filePath)) {
        tile.pixelWidth = w;
        tile.pixelHeight = h;
    }
}

}  // namespace

void PrepareGraphics(std::vector<PageGraphic>& graphics) {
    for (std::size_t i = 0; i < graphics.size(); ++i) {
        PageGraphic& g = graphics[i];
        if (g.isShape || g.isPatternTile || !g.nextIsSoftMask || i + 1 >= graphics.size()) continue;
        if (MergeSoftMaskFiles(g, graphics[i + 1])) ++i;
    }
    for (PageGraphic& g : graphics)
        if (!g.isShape && g.isPatternTile) ExpandTile(g);
}

}  // namespace lexaro
