#pragma once

#include <string>

namespace lexaro {

// A PDF text string (Info values, outline titles) as UTF-8: UTF-16BE after a
// FE FF mark, UTF-8 after an EF BB BF mark, PDFDocEncoding otherwise. Bytes
// that map to nothing and broken surrogates become U+FFFD.
std::string PdfTextToUtf8(const std::string& bytes);

}  // namespace lexaro
