#include "pictures/RgbJpeg.h"

#include <cstdint>
#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include <csetjmp>
#include <memory>
#include <vector>

namespace lexaro {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// libjpeg reports a fatal error through error_exit, which must not return:
// it jumps back to the writer, which then gives up on the file.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

void ExitToWriter(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->back, 1); }
void Silent(j_common_ptr, int) {}

// The compression itself, apart from C++ objects with destructors: longjmp
// must not skip any.
bool Compress(cairo_surface_t* surface, std::FILE* f, int quality, unsigned char* row) {
    jpeg_compress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = ExitToWriter;
    error.manager.emit_message = Silent;
    if (setjmp(error.back)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, f);
    info.image_width = static_cast<JDIMENSION>(SurfaceWidth(surface));
    info.image_height = static_cast<JDIMENSION>(SurfaceHeight(surface));
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    const int width = SurfaceWidth(surface);
    while (info.next_scanline < info.image_height) {
        const std::uint32_t* pixels = SurfaceRow(surface, static_cast<int>(info.next_scanline));
        for (int x = 0; x < width; ++x) {
            row[3 * x] = static_cast<unsigned char>(pixels[x] >> 16);
            row[3 * x + 1] = static_cast<unsigned char>(pixels[x] >> 8);
            row[3 * x + 2] = static_cast<unsigned char>(pixels[x]);
        }
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

}  // namespace

bool SaveRgbJpeg(cairo_surface_t* surface, const std::string& path, int quality) {
    if (!surface || Cairo().image_surface_get_format(surface) != CAIRO_FORMAT_RGB24) return false;
    Cairo().surface_flush(surface);
    const int width = SurfaceWidth(surface), height = SurfaceHeight(surface);
    if (width < 1 || height < 1 || width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION) return false;
    FilePtr f(std::fopen(path.c_str(), "wb"));
    if (!f) return false;
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
    if (!Compress(surface, f.get(), quality, row.data())) return false;
    return std::fclose(f.release()) == 0;
}

}  // namespace lexaro
