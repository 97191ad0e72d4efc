#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "HugeBuffer.h"
#include "StreamJoin.h"

struct libdeflate_compressor;

namespace kelpra {

// Deflates one entry's bytes into one raw deflate stream. libdeflate
// compresses faster and smaller than zlib but only a whole buffer at a time,
// so the bytes are taken in pieces of at most kPieceBytes, each compressed
// whole; every piece but the last is made joinable (StreamJoin), so the
// pieces form one stream and memory stays at about two pieces however large
// the entry. Most entries fit in one piece.
class EntryDeflater {
public:
    // A piece and the byte that tells whether another follows fill the buffer.
    static constexpr std::size_t kPieceBytes = HugeBuffer::kBytes - 1;
    using Sink = std::function<bool(const unsigned char* data, std::size_t size)>;

    EntryDeflater();
    ~EntryDeflater();
    EntryDeflater(const EntryDeflater&) = delete;
    EntryDeflater& operator=(const EntryDeflater&) = delete;

    // Reads fd to its end and hands the stream to sink as it is made; the
    // entry's length and CRC-32 come back. False when reading, compressing or
    // the sink fails.
    bool deflate(int fd, const Sink& sink, std::uint64_t& size, std::uint32_t& crc);

private:
    // Allocates the buffers on first use.
    bool ready();
    // The compressor of that level, made on first use; null without memory.
    libdeflate_compressor* compressor(bool deep);
    // The compressor for the piece now in the buffer; null without memory.
    libdeflate_compressor* compressorFor(std::size_t piece);
    // Reads until the buffer holds have == kPieceBytes + 1 bytes or the file ends.
    bool fill(int fd, std::size_t& have);

    libdeflate_compressor* deep_ = nullptr;
    libdeflate_compressor* quick_ = nullptr;
    std::unique_ptr<HugeBuffer> in_;
    // Allocated once, never cleared: the pages a piece's output needs are
    // the only ones touched.
    std::unique_ptr<unsigned char[]> out_;
    std::size_t outCapacity_ = 0;
    StreamJoin join_;
};

}  // namespace kelpra
