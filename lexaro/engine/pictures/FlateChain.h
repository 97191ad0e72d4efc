#pragma once

#include <zlib.h>

#include <memory>
#include <vector>

class Stream;

namespace lexaro {

// The decoded bytes of a stream whose filters are all Flate without
// parameters, inflated by zlib: several times faster than the interpreter's
// own inflater, which matters for pictures of hundreds of megabytes.
class FlateChain {
public:
    // Null when the stream has another filter, parameters, or no filter at all.
    static std::unique_ptr<FlateChain> Open(Stream* str);
    ~FlateChain();
    FlateChain(const FlateChain&) = delete;
    FlateChain& operator=(const FlateChain&) = delete;

    // Fills buf with up to n bytes; fewer only at the end of the data or on damage.
    int read(unsigned char* buf, int n);

private:
    struct Layer {
        z_stream z{};
        std::vector<unsigned char> input;
        int headerLeft = 2;  // the zlib header, before the raw deflate data
        bool ended = false;
    };
    explicit FlateChain(Stream* base, int layers);
    int readLayer(std::size_t level, unsigned char* buf, int n);

    Stream* base_;
    std::vector<std::unique_ptr<Layer>> layers_;  // layers_[0] inflates the raw bytes
};

}  // namespace lexaro
