#include "pictures/FlateChain.h"

#include <Object.h>
#include <Stream.h>

namespace lexaro {

namespace {

constexpr int kInputChunk = 1 << 16;
constexpr int kMaxLayers = 8;

bool HasParameters(Stream* str) {
    Dict* dict = str->getDict();
    if (!dict) return true;
    for (const char* key : {"DecodeParms", "DP"}) {
        Object parms = dict->lookup(key);
        if (parms.isNull()) continue;
        if (!parms.isArray()) return true;
        for (int i = 0; i < parms.arrayGetLength(); ++i)
            if (!parms.arrayGet(i).isNull()) return true;
    }
    return false;
}

}  // namespace

std::unique_ptr<FlateChain> FlateChain::Open(Stream* str) {
    int layers = 0;
    Stream* s = str;
    while (s && s->getKind() == strFlate && layers < kMaxLayers) {
        s = s->getNextStream();
        ++layers;
    }
    if (!s || layers == 0 || s->getKind() == strFlate || s->isEncoder() || HasParameters(str)) return nullptr;
    std::unique_ptr<FlateChain> chain(new FlateChain(s, layers));
    // Raw inflation, the two-byte header skipped: the checksum at the end
    // would cost a quarter of the time and the interpreter does not check it either.
    for (const auto& layer : chain->layers_)
        if (inflateInit2(&layer->z, -MAX_WBITS) != Z_OK) return nullptr;
    s->reset();
    return chain;
}

FlateChain::FlateChain(Stream* base, int layers) : base_(base) {
    for (int i = 0; i < layers; ++i) {
        layers_.push_back(std::make_unique<Layer>());
        layers_.back()->input.resize(kInputChunk);
    }
}

FlateChain::~FlateChain() {
    for (const auto& layer : layers_) inflateEnd(&layer->z);
    base_->close();
}

int FlateChain::read(unsigned char* buf, int n) { return readLayer(layers_.size(), buf, n); }

// Level 0 is the raw data; level k the data after k inflations.
int FlateChain::readLayer(std::size_t level, unsigned char* buf, int n) {
    if (level == 0) {
        const int got = base_->doGetChars(n, buf);
        return got > 0 ? got : 0;
    }
    Layer& layer = *layers_[level - 1];
    layer.z.next_out = buf;
    layer.z.avail_out = static_cast<uInt>(n);
    while (layer.z.avail_out > 0 && !layer.ended) {
        if (layer.z.avail_in == 0) {
            const int got = readLayer(level - 1, layer.input.data(), kInputChunk);
            if (got == 0) break;
            layer.z.next_in = layer.input.data();
            layer.z.avail_in = static_cast<uInt>(got);
            while (layer.headerLeft > 0 && layer.z.avail_in > 0) {
                // A preset dictionary cannot be had: the data ends here.
                if (layer.headerLeft == 1 && (*layer.z.next_in & 0x20)) layer.ended = true;
                ++layer.z.next_in;
                --layer.z.avail_in;
                --layer.headerLeft;
            }
            if (layer.ended || layer.z.avail_in == 0) continue;
        }
        const int rc = inflate(&layer.z, Z_NO_FLUSH);
        if (rc == Z_STREAM_END || (rc != Z_OK && rc != Z_BUF_ERROR)) layer.ended = true;
    }
    return n - static_cast<int>(layer.z.avail_out);
}

}  // namespace lexaro
