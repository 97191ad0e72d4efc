#include "pictures/CairoPictures.h"

#include <algorithm>
#include <new>

namespace lexaro {

namespace {

constexpr int kCairoMaxSide = 32767;

struct ContextDeleter {
    void operator()(cairo_t* cr) const { Cairo().destroy(cr); }
};

}  // namespace

SurfacePtr NewSurface(cairo_format_t format, int width, int height) {
    if (width < 1 || height < 1 || width > kCairoMaxSide || height > kCairoMaxSide || !LoadCairo()) return nullptr;
    SurfacePtr s(Cairo().image_surface_create(format, width, height));
    const cairo_status_t status = Cairo().surface_status(s.get());
    // Out of memory fails the page, as any allocation does, rather than
    // leave its picture out without a word.
    if (status == CAIRO_STATUS_NO_MEMORY) throw std::bad_alloc();
    if (status != CAIRO_STATUS_SUCCESS) return nullptr;
    return s;
}

SurfacePtr LoadPng(const std::string& path) {
    if (!LoadCairo()) return nullptr;
    SurfacePtr s(Cairo().image_surface_create_from_png(path.c_str()));
    if (Cairo().surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    return s;
}

bool SavePng(cairo_surface_t* surface, const std::string& path) {
    if (!surface) return false;
    Cairo().surface_flush(surface);
    return Cairo().surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

int SurfaceWidth(cairo_surface_t* s) { return Cairo().image_surface_get_width(s); }
int SurfaceHeight(cairo_surface_t* s) { return Cairo().image_surface_get_height(s); }

std::uint32_t* SurfaceRow(cairo_surface_t* s, int y) {
    return reinterpret_cast<std::uint32_t*>(Cairo().image_surface_get_data(s) +
                                            static_cast<std::size_t>(y) * Cairo().image_surface_get_stride(s));
}

int Luminance(std::uint32_t pixel) {
    const double r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return std::min(255, static_cast<int>(0.299 * r + 0.587 * g + 0.114 * b));
}

SurfacePtr MergeSoftMask(cairo_surface_t* picture, cairo_surface_t* mask) {
    const int w = SurfaceWidth(picture), h = SurfaceHeight(picture);
    if (w != SurfaceWidth(mask) || h != SurfaceHeight(mask)) return nullptr;
    SurfacePtr out = NewSurface(CAIRO_FORMAT_ARGB32, w, h);
    if (!out) return nullptr;
    Cairo().surface_flush(picture);
    Cairo().surface_flush(mask);
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* src = SurfaceRow(picture, y);
        const std::uint32_t* m = SurfaceRow(mask, y);
        std::uint32_t* dst = SurfaceRow(out.get(), y);
        for (int x = 0; x < w; ++x) {
            const std::uint32_t a = static_cast<std::uint32_t>(Luminance(m[x]));
            const std::uint32_t p = src[x];
            // Cairo stores premultiplied colour.
            const std::uint32_t r = (((p >> 16) & 0xFF) * a + 127) / 255;
            const std::uint32_t g = (((p >> 8) & 0xFF) * a + 127) / 255;
            const std::uint32_t b = ((p & 0xFF) * a + 127) / 255;
            dst[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    Cairo().surface_mark_dirty(out.get());
    return out;
}

SurfacePtr RepeatTile(cairo_surface_t* tile, int width, int height) {
    SurfacePtr out = NewSurface(Cairo().image_surface_get_format(tile), width, height);
    if (!out) return nullptr;
    std::unique_ptr<cairo_t, ContextDeleter> cr(Cairo().create(out.get()));
    cairo_pattern_t* pattern = Cairo().pattern_create_for_surface(tile);
    Cairo().pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    Cairo().pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    Cairo().set_source(cr.get(), pattern);
    Cairo().set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    Cairo().paint(cr.get());
    Cairo().pattern_destroy(pattern);
    Cairo().surface_flush(out.get());
    return out;
}

}  // namespace lexaro
