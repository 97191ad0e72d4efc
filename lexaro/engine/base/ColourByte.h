#pragma once

#include <GfxState.h>

namespace lexaro {

// A Poppler colour component (16.16 fixed point, 0..1) as a byte, rounded.
inline unsigned char ColourByte(GfxColorComp c) { return static_cast<unsigned char>((c * 255 + 0x8000) >> 16); }

}  // namespace lexaro
