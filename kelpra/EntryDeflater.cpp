#include "EntryDeflater.h"

#include <libdeflate.h>
#include <unistd.h>

#include <cerrno>
#include <new>

namespace kelpra {

namespace {

// libdeflate's level 6 searches matches deeper than 5: on text-like XML,
// whose runs repeat at length, that gives 4-7 % smaller output in the same
// time; on XML that compresses less (shape paths of numbers) it gains under
// half a percent for a third more time. A piece's first bytes tell which
// kind it is: compressed, they shrink to under a sixth or not.
constexpr int kQuickLevel = 5, kDeepLevel = 6;
constexpr std::size_t kSampleBytes = 64 * 1024;
constexpr std::size_t kDeepRatio = 6;

}  // namespace

EntryDeflater::EntryDeflater() = default;

EntryDeflater::~EntryDeflater() {
    libdeflate_free_compressor(deep_);
    libdeflate_free_compressor(quick_);
}

bool EntryDeflater::ready() {
    if (in_) return true;
    // Any level's bound: a piece may be compressed at either.
    outCapacity_ = libdeflate_deflate_compress_bound(nullptr, kPieceBytes) + StreamJoin::kMaxAppended;
    out_.reset(new (std::nothrow) unsigned char[outCapacity_]);
    in_.reset(new (std::nothrow) HugeBuffer());
    return in_ && in_->data() && out_;
}

libdeflate_compressor* EntryDeflater::compressor(bool deep) {
    libdeflate_compressor*& c = deep ? deep_ : quick_;
    if (!c) c = libdeflate_alloc_compressor(deep ? kDeepLevel : kQuickLevel);
    return c;
}

libdeflate_compressor* EntryDeflater::compressorFor(std::size_t piece) {
    // Each compressor's tables are fresh pages the first time: a piece for
    // which the level hardly matters takes the one already made.
    libdeflate_compressor* made = quick_ ? quick_ : deep_;
    if (!made) made = compressor(false);
    if (!made || piece <= kSampleBytes) return made;
    const std::size_t sample = libdeflate_deflate_compress(made, in_->data(), kSampleBytes, out_.get(), outCapacity_);
    return compressor(sample != 0 && sample * kDeepRatio < kSampleBytes);
}

bool EntryDeflater::fill(int fd, std::size_t& have) {
    while (have < kPieceBytes + 1) {
        const ssize_t n = ::read(fd, in_->data() + have, kPieceBytes + 1 - have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    return true;
}

bool EntryDeflater::deflate(int fd, const Sink& sink, std::uint64_t& size, std::uint32_t& crc) {
    size = 0;
    crc = 0;
    if (!ready()) return false;
    std::size_t have = 0;
    for (;;) {
        if (!fill(fd, have)) return false;
        // One byte beyond a full piece tells that another piece follows.
        const bool last = have <= kPieceBytes;
        const std::size_t piece = last ? have : kPieceBytes;
        size += piece;
        crc = libdeflate_crc32(crc, in_->data(), piece);
        libdeflate_compressor* c = compressorFor(piece);
        if (!c) return false;
        std::size_t produced = libdeflate_deflate_compress(c, in_->data(), piece, out_.get(), outCapacity_);
        if (produced == 0) return false;
        int unusedBits = 0;
        if (!last && !join_.makeJoinable(out_.get(), produced, outCapacity_, in_->data(), piece, unusedBits))
            return false;
        if (!sink(out_.get(), produced)) return false;
        if (last) return true;
        in_->data()[0] = in_->data()[kPieceBytes];
        have = 1;
    }
}

}  // namespace kelpra
