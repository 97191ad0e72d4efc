#pragma once

#include <string>

namespace lexaro {

// A PDF date ("D:YYYYMMDDHHmmSSOHH'mm'", every part after the year optional)
// as a W3CDTF time in UTC, "YYYY-MM-DDThh:mm:ssZ"; empty when it is not a date.
std::string PdfDateToW3cdtf(const std::string& pdfDate);

// An XMP date (ISO 8601: "YYYY[-MM[-DD[Thh:mm[:ss[.s]][Z|+hh:mm]]]]") in the
// same UTC form; empty when it is not a date.
std::string XmpDateToW3cdtf(const std::string& xmpDate);

}  // namespace lexaro
