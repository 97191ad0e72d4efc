#pragma once

#include <OutputDev.h>

#include <string>
#include <vector>

#include "PageGraphic.h"

namespace lexaro {

// Writes a page's pictures into the images folder and records their placement.
class ImageOutputDev : public OutputDev {
public:
    ImageOutputDev(const std::string& imagesFolder, const std::string& name)
        : imagesFolder_(imagesFolder), name_(name) {}

    bool isOk() const { return true; }
    bool upsideDown() override { return true; }
    bool useDrawChar() override { return false; }
    bool interpretType3Chars() override { return false; }
    bool needNonText() override { return true; }

    void setPageNumber(int page) { pageNumber_ = page; }
    std::vector<PageGraphic>& graphics() { return graphics_; }
    void clearPage() { graphics_.clear(); }

private:
    std::string imagesFolder_;
    std::string name_;
    int pageNumber_ = 0;
    std::vector<PageGraphic> graphics_;
};

}  // namespace lexaro
