#pragma once

class GfxFont;
class XRef;

namespace lexaro {

// A CID font's typical advance (text space, a fraction of the em): the
// median of the widths its W array gives; returns false, leaving width as it
// is, when the array gives CID 2 (where a space is looked for) a width of
// its own, or gives none at all.
bool TypicalWidthWithoutCid2(XRef* xref, const GfxFont& font, double& width);

}  // namespace lexaro
