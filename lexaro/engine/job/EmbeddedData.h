#pragma once

#include <cstddef>

namespace lexaro {

// A file compiled into the program (template parts, language data).
struct EmbeddedFile {
    int id;
    const char* name;
    const unsigned char* begin;
    const unsigned char* end;
    std::size_t size() const { return static_cast<std::size_t>(end - begin); }
};

inline const EmbeddedFile* FindEmbedded(const EmbeddedFile* table, std::size_t count, int id) {
    for (std::size_t i = 0; i < count; ++i)
        if (table[i].id == id) return &table[i];
    return nullptr;
}

}  // namespace lexaro
