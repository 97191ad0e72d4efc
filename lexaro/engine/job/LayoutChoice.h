#pragma once

#include <string>

namespace lexaro {

// How a document's pages are written: exact (every line a paragraph placed
// where the PDF has it, the default) or editable (paragraphs that wrap,
// headings, lists, running heads and footers).
enum class LayoutChoice { Exact, Editable };

// "exact" or "editable"; false for anything else.
bool ParseLayoutChoice(const std::string& text, LayoutChoice& choice);

// The desktop program's format keys: "docx" is the exact layout, "docx-flow"
// the editable one; any other key converts with the exact layout.
LayoutChoice LayoutOfFormatKey(const std::string& key);

}  // namespace lexaro
