#include "pictures/PageRaster.h"

#include <PDFDoc.h>
#include <SplashOutputDev.h>
#include <splash/SplashBitmap.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "text/OcrTunables.h"

namespace lexaro {

PageRaster::PageRaster() = default;
PageRaster::~PageRaster() = default;

double RecognitionDpi(double pageWidth, double pageHeight) {
    const double squareInches = (pageWidth / 72) * (pageHeight / 72);
    if (!(squareInches > 0)) return 0;
    const double dpi = std::min(kRecognitionDpi, std::sqrt(kMaxRecognitionPixels / squareInches));
    return dpi < kMinRecognitionDpi ? 0 : dpi;
}

void PageRaster::clear() {
    bitmap_.reset();
    grey_.clear();
    grey_.shrink_to_fit();
    width_ = height_ = 0;
}

bool PageRaster::render(PDFDoc& doc, int page, double dpi, const std::function<bool()>& stop) {
    clear();
    SplashColor paper = {0xFF, 0xFF, 0xFF};
    SplashOutputDev device(splashModeRGB8, 4, false, paper);
    device.startDoc(&doc);
    auto abort = [](void* data) {
        const auto* check = static_cast<const std::function<bool()>*>(data);
        return *check && (*check)();
    };
    doc.displayPage(&device, page, dpi, dpi, 0, false, true, false, abort,
                    const_cast<std::function<bool()>*>(&stop));
    if (stop && stop()) return false;
    bitmap_.reset(device.takeBitmap());
    if (!bitmap_ || bitmap_->getWidth() < 1 || bitmap_->getHeight() < 1 || !bitmap_->getDataPtr()) {
        bitmap_.reset();
        return false;
    }
    width_ = bitmap_->getWidth();
    height_ = bitmap_->getHeight();
    dpi_ = dpi;
    return true;
}

RgbView PageRaster::rgb() const {
    if (!bitmap_) return RgbView();
    return RgbView{bitmap_->getDataPtr(), width_, height_, bitmap_->getRowSize()};
}

GreyPicture PageRaster::grey() {
    if (!bitmap_) return GreyPicture();
    grey_.resize(static_cast<std::size_t>(width_) * height_);
    const unsigned char* data = bitmap_->getDataPtr();
    const int rowSize = bitmap_->getRowSize();
    for (int y = 0; y < height_; ++y) {
        const unsigned char* p = data + static_cast<std::ptrdiff_t>(y) * rowSize;
        unsigned char* out = grey_.data() + static_cast<std::size_t>(y) * width_;
        for (int x = 0; x < width_; ++x, p += 3)
            // Rec. 601 luma in integers: 0.299, 0.587, 0.114 of 1024.
            out[x] = static_cast<unsigned char>((306 * p[0] + 601 * p[1] + 117 * p[2] + 512) >> 10);
    }
    return GreyPicture{grey_.data(), width_, height_, width_, dpi_};
}

std::array<unsigned char, 3> PageRaster::colourAround(const PixelBox& area, int margin, int ring,
                                                      bool& plain) const {
    std::array<unsigned char, 3> white{0xFF, 0xFF, 0xFF};
    plain = false;
    if (!bitmap_) return white;
    const int left = static_cast<int>(std::floor(area.left)) - margin;
    const int top = static_cast<int>(std::floor(area.top)) - margin;
    const int right = static_cast<int>(std::ceil(area.right)) + margin;
    const int bottom = static_cast<int>(std::ceil(area.bottom)) + margin;
    std::array<std::vector<unsigned char>, 3> samples;
    const unsigned char* data = bitmap_->getDataPtr();
    const int rowSize = bitmap_->getRowSize();
    auto sample = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
        const unsigned char* p = data + static_cast<std::ptrdiff_t>(y) * rowSize + 3 * x;
        for (int c = 0; c < 3; ++c) samples[c].push_back(p[c]);
    };
    // Every other pixel of the ring is plenty for a median.
    for (int d = 1; d <= ring; ++d) {
        for (int x = left - d; x <= right + d; x += 2) {
            sample(x, top - d);
            sample(x, bottom + d);
        }
        for (int y = top - d; y <= bottom + d; y += 2) {
            sample(left - d, y);
            sample(right + d, y);
        }
    }
    if (samples[0].empty()) return white;
    std::array<unsigned char, 3> colour{};
    for (int c = 0; c < 3; ++c) {
        auto middle = samples[c].begin() + static_cast<std::ptrdiff_t>(samples[c].size() / 2);
        std::nth_element(samples[c].begin(), middle, samples[c].end());
        colour[c] = *middle;
    }
    std::size_t near = 0;
    for (std::size_t i = 0; i < samples[0].size(); ++i) {
        bool close = true;
        for (int c = 0; c < 3; ++c) close = close && std::abs(int(samples[c][i]) - int(colour[c])) <= kPlainColourSpread;
        if (close) ++near;
    }
    plain = static_cast<double>(near) >= kPlainRingShare * static_cast<double>(samples[0].size());
    return colour;
}

}  // namespace lexaro
