#pragma once

#include <cstdint>
#include <string>

namespace lexaro {

// Appends one code point as UTF-8. Surrogates, U+FFFE, U+FFFF and values past
// Unicode cannot stand in XML and become U+FFFD.
void AppendUtf8(std::string& out, std::uint32_t codePoint);

}  // namespace lexaro
