#include "pictures/GrayPng.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace lexaro {

namespace {

constexpr std::size_t kChunkBytes = 1 << 16;  // deflated bytes per IDAT chunk

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

void PutBigEndian(unsigned char* at, std::uint32_t v) {
    at[0] = static_cast<unsigned char>(v >> 24);
    at[1] = static_cast<unsigned char>(v >> 16);
    at[2] = static_cast<unsigned char>(v >> 8);
    at[3] = static_cast<unsigned char>(v);
}

bool WriteChunk(std::FILE* f, const char* type, const unsigned char* data, std::size_t size) {
    unsigned char head[8];
    PutBigEndian(head, static_cast<std::uint32_t>(size));
    std::copy(type, type + 4, head + 4);
    uLong crc = crc32(0, head + 4, 4);
    if (size > 0) crc = crc32(crc, data, static_cast<uInt>(size));
    unsigned char tail[4];
    PutBigEndian(tail, static_cast<std::uint32_t>(crc));
    return std::fwrite(head, 1, 8, f) == 8 && (size == 0 || std::fwrite(data, 1, size, f) == size) &&
           std::fwrite(tail, 1, 4, f) == 4;
}

// Deflates the rows into IDAT chunks as the output fills.
class IdatWriter {
public:
    IdatWriter(std::FILE* f, int level) : f_(f), out_(kChunkBytes) {
        ok_ = deflateInit(&z_, level) == Z_OK;
    }
    ~IdatWriter() { deflateEnd(&z_); }
    IdatWriter(const IdatWriter&) = delete;
    IdatWriter& operator=(const IdatWriter&) = delete;

    bool add(const unsigned char* data, std::size_t size) { return run(data, size, Z_NO_FLUSH); }
    bool finish() { return run(nullptr, 0, Z_FINISH); }

private:
    bool run(const unsigned char* data, std::size_t size, int flush) {
        if (!ok_) return false;
        z_.next_in = const_cast<unsigned char*>(data);
        z_.avail_in = static_cast<uInt>(size);
        for (;;) {
            if (z_.avail_out == 0) {
                z_.next_out = out_.data();
                z_.avail_out = static_cast<uInt>(out_.size());
            }
            const int status = deflate(&z_, flush);
            if (status == Z_STREAM_ERROR) return ok_ = false;
            if (z_.avail_out == 0 && !emit(out_.size())) return false;
            if (flush == Z_FINISH ? status == Z_STREAM_END : z_.avail_in == 0 && z_.avail_out != 0) break;
        }
        if (flush == Z_FINISH) return emit(out_.size() - z_.avail_out);
        return true;
    }
    bool emit(std::size_t bytes) {
        if (bytes > 0 && !WriteChunk(f_, "IDAT", out_.data(), bytes)) return ok_ = false;
        z_.next_out = out_.data();
        z_.avail_out = static_cast<uInt>(out_.size());
        return true;
    }

    std::FILE* f_;
    z_stream z_{};
    std::vector<unsigned char> out_;
    bool ok_ = false;
};

}  // namespace

bool IsGraySurface(cairo_surface_t* surface) {
    if (!surface || Cairo().image_surface_get_format(surface) != CAIRO_FORMAT_RGB24) return false;
    Cairo().surface_flush(surface);
    const int width = SurfaceWidth(surface), height = SurfaceHeight(surface);
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* row = SurfaceRow(surface, y);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = row[x];
            if (((p >> 16) & 0xFF) != (p & 0xFF) || ((p >> 8) & 0xFF) != (p & 0xFF)) return false;
        }
    }
    return true;
}

bool SaveGrayPng(cairo_surface_t* surface, const std::string& path, int level) {
    if (!surface) return false;
    Cairo().surface_flush(surface);
    const int width = SurfaceWidth(surface), height = SurfaceHeight(surface);
    if (width < 1 || height < 1) return false;
    FilePtr f(std::fopen(path.c_str(), "wb"));
    if (!f) return false;
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    unsigned char header[13] = {};
    PutBigEndian(header, static_cast<std::uint32_t>(width));
    PutBigEndian(header + 4, static_cast<std::uint32_t>(height));
    header[8] = 8;  // bits per sample; colour type 0 (gray), deflate, no filter method, no interlace
    if (std::fwrite(kSignature, 1, 8, f.get()) != 8 || !WriteChunk(f.get(), "IHDR", header, sizeof header))
        return false;
    {
        IdatWriter idat(f.get(), level);
        std::vector<unsigned char> row(static_cast<std::size_t>(width) + 1);
        row[0] = 0;  // filter type None
        for (int y = 0; y < height; ++y) {
            const std::uint32_t* pixels = SurfaceRow(surface, y);
            for (int x = 0; x < width; ++x) row[static_cast<std::size_t>(x) + 1] = static_cast<unsigned char>(pixels[x]);
            if (!idat.add(row.data(), row.size())) return false;
        }
        if (!idat.finish()) return false;
    }
    if (!WriteChunk(f.get(), "IEND", nullptr, 0)) return false;
    return std::fclose(f.release()) == 0;
}

}  // namespace lexaro
