#pragma once

namespace lexaro {

// Whether an installed font covers Chinese, Japanese or Korean: fontconfig is
// asked once per process.
bool CjkFontInstalled();

// Called for each glyph's first code point: the first Chinese, Japanese or
// Korean letter of a process that has no font for it shows one message
// saying which package to install (the text is converted all the same).
void NoteCjkLetter(unsigned int codePoint);

}  // namespace lexaro
