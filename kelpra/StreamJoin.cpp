#include "StreamJoin.h"

#include <cstring>

namespace kelpra {

namespace {

constexpr std::size_t kScratchBytes = 64 * 1024;
// inflate()'s data_type: the bits still held, "in the final block", and
// "stopped at a block boundary".
constexpr int kHeldBits = 63, kFinalBlock = 64, kAtBoundary = 128;

}  // namespace

StreamJoin::StreamJoin() { std::memset(&inflater_, 0, sizeof inflater_); }

StreamJoin::~StreamJoin() {
    if (initialised_) inflateEnd(&inflater_);
}

bool StreamJoin::walk(const unsigned char* stream, std::size_t size, const unsigned char* original,
                      std::size_t originalSize, std::size_t& finalHeaderBit, std::size_t& endBit) {
    if (!initialised_) {
        if (inflateInit2(&inflater_, -MAX_WBITS) != Z_OK) return false;
        initialised_ = true;
        scratch_.resize(kScratchBytes);
    } else if (inflateReset(&inflater_) != Z_OK) {
        return false;
    }
    inflater_.next_in = const_cast<unsigned char*>(stream);
    inflater_.avail_in = static_cast<uInt>(size);
    if (inflater_.avail_in != size) return false;
    std::size_t produced = 0;
    finalHeaderBit = 0;  // the first block's header starts the stream
    for (;;) {
        inflater_.next_out = scratch_.data();
        inflater_.avail_out = static_cast<uInt>(scratch_.size());
        // Z_BLOCK stops at every block boundary, before the next header is read.
        const int result = inflate(&inflater_, Z_BLOCK);
        const std::size_t got = scratch_.size() - inflater_.avail_out;
        if (got > originalSize - produced || std::memcmp(scratch_.data(), original + produced, got) != 0)
            return false;
        produced += got;
        // Z_STREAM_END never comes first: the stop after the final block does.
        if (result != Z_OK) return false;
        if (!(inflater_.data_type & kAtBoundary)) continue;
        const std::size_t held = static_cast<std::size_t>(inflater_.data_type & kHeldBits);
        const std::size_t bit = static_cast<std::size_t>(inflater_.total_in) * 8 - held;
        if (inflater_.data_type & kFinalBlock) {
            endBit = bit;
            return produced == originalSize;
        }
        finalHeaderBit = bit;
    }
}

bool StreamJoin::makeJoinable(unsigned char* stream, std::size_t& size, std::size_t capacity,
                              const unsigned char* original, std::size_t originalSize, int& unusedBits) {
    if (size == 0 || capacity < size + kMaxAppended) return false;
    std::size_t finalHeaderBit = 0, endBit = 0;
    if (!walk(stream, size, original, originalSize, finalHeaderBit, endBit)) return false;
    // The stream must end in its last byte: nothing after it, nothing missing.
    if (endBit > size * 8 || size * 8 - endBit > 7) return false;
    unsigned char& finalByte = stream[finalHeaderBit / 8];
    const unsigned char finalFlag = static_cast<unsigned char>(1u << (finalHeaderBit % 8));
    if (!(finalByte & finalFlag)) return false;
    finalByte &= static_cast<unsigned char>(~finalFlag);
    unusedBits = static_cast<int>(size * 8 - endBit);
    // Deflate fills bytes from the low bit up: the padding is the high bits.
    if (unusedBits > 0) stream[size - 1] &= static_cast<unsigned char>((1u << (8 - unusedBits)) - 1);
    // The stored block's three header bits (not final, type 0) are zeros: they
    // fit in the padding or take one more byte; then the byte boundary, then
    // LEN 0 and its complement.
    if (unusedBits < 3) stream[size++] = 0;
    static const unsigned char kEmptyStored[4] = {0x00, 0x00, 0xFF, 0xFF};
    std::memcpy(stream + size, kEmptyStored, sizeof kEmptyStored);
    size += sizeof kEmptyStored;
    return true;
}

}  // namespace kelpra
