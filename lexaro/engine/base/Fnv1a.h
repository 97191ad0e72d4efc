#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace lexaro {

// FNV-1a, 64 bits: names cache entries after what they were made from. Not a
// defence against anyone choosing collisions; the caches are private.
class Fnv1a {
public:
    // Adds the text followed by a NUL (which no added text holds), so that
    // "ab" then "c" differs from "a" then "bc".
    void add(const std::string& text) {
        for (const char c : text) value_ = (value_ ^ static_cast<unsigned char>(c)) * kPrime;
        value_ *= kPrime;
    }
    // 16 lowercase hex digits.
    std::string hex() const {
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value_));
        return text;
    }

private:
    static constexpr std::uint64_t kPrime = 0x100000001b3ull;
    std::uint64_t value_ = 0xcbf29ce484222325ull;
};

}  // namespace lexaro
