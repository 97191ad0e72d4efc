#pragma once

#include <cstddef>

namespace kelpra {

// A buffer of kBytes in one huge page where the system allows it (else in
// ordinary pages). A fresh page costs a fault and a clear; one 2 MiB page
// costs one of each instead of 512, which on some virtual machines is most
// of the time it takes to fill the buffer.
class HugeBuffer {
public:
    static constexpr std::size_t kBytes = std::size_t(2) << 20;

    HugeBuffer();
    ~HugeBuffer();
    HugeBuffer(const HugeBuffer&) = delete;
    HugeBuffer& operator=(const HugeBuffer&) = delete;

    // Null when no memory could be mapped.
    unsigned char* data() const { return data_; }

private:
    void* mapping_ = nullptr;
    std::size_t mappedBytes_ = 0;
    unsigned char* data_ = nullptr;
};

}  // namespace kelpra
