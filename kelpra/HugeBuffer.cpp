#include "HugeBuffer.h"

#include <sys/mman.h>

#include <cstdint>

namespace kelpra {

HugeBuffer::HugeBuffer() {
    // Twice the size, so that a whole aligned huge page lies inside.
    const std::size_t bytes = 2 * kBytes;
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return;
    mapping_ = p;
    mappedBytes_ = bytes;
    const std::uintptr_t aligned = (reinterpret_cast<std::uintptr_t>(p) + kBytes - 1) & ~(std::uintptr_t(kBytes) - 1);
    data_ = reinterpret_cast<unsigned char*>(aligned);
    madvise(data_, kBytes, MADV_HUGEPAGE);  // a hint only: ordinary pages work as well
}

HugeBuffer::~HugeBuffer() {
    if (mapping_) munmap(mapping_, mappedBytes_);
}

}  // namespace kelpra
