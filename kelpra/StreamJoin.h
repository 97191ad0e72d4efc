#pragma once

#include <zlib.h>

#include <cstddef>
#include <vector>

namespace kelpra {

// Makes a complete raw deflate stream one that another raw stream can follow:
// its final block is marked not final and an empty stored block is appended,
// which ends it on a byte boundary (what zlib writes for a sync flush). The
// blocks are found by inflating the stream, which also checks that it gives
// back exactly the bytes it was made from.
class StreamJoin {
public:
    StreamJoin();
    ~StreamJoin();
    StreamJoin(const StreamJoin&) = delete;
    StreamJoin& operator=(const StreamJoin&) = delete;

    // stream[0, size) must inflate to exactly original[0, originalSize) and
    // end within its last byte; capacity must leave room for the 4 or 5 bytes
    // appended. On success size grows by those and unusedBits tells how many
    // bits of the stream's last byte were padding. False otherwise, and the
    // stream is then not to be used.
    bool makeJoinable(unsigned char* stream, std::size_t& size, std::size_t capacity,
                      const unsigned char* original, std::size_t originalSize, int& unusedBits);

    // The most bytes makeJoinable appends.
    static constexpr std::size_t kMaxAppended = 5;

private:
    // Inflates the stream block by block; the bit where its final block's
    // header starts and the bit where the stream ends come back.
    bool walk(const unsigned char* stream, std::size_t size, const unsigned char* original,
              std::size_t originalSize, std::size_t& finalHeaderBit, std::size_t& endBit);

    z_stream inflater_;
    bool initialised_ = false;
    std::vector<unsigned char> scratch_;
};

}  // namespace kelpra
