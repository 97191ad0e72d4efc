#pragma once

#include <cstdint>
#include <string>

namespace lexaro {

// Appends one code point as UTF-8. Surrogates, U+FFFE, U+FFFF and values past
// Unicode cannot stand in XML and become U+FFFD.
void AppendUtf8(std::string& out, std::uint32_t codePoint);

// The code point of UTF-8 text at byte at (< text.size()), moving at past
// it; a malformed sequence is one U+FFFD.
std::uint32_t NextUtf8CodePoint(const std::string& text, std::size_t& at);

}  // namespace lexaro
