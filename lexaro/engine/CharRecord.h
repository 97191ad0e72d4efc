#pragma once

#include <string>

namespace lexaro {

// One glyph of a page as the text device records it.
struct CharRecord {
    std::string text;  // UTF-8
};

}  // namespace lexaro
