#include "text/CidWidths.h"

#include <GfxFont.h>
#include <Object.h>
#include <XRef.h>

#include <algorithm>
#include <vector>

namespace lexaro {

namespace {

// Entries of a W array read at most: a font's widths, not a hostile file's loop.
constexpr int kMostWidthEntries = 65536;

// Reads [first [w1 w2 ...]] and [first last w] runs; false when CID 2 has a width.
bool CollectWidths(const Array& w, std::vector<double>& widths) {
    const int n = std::min(w.getLength(), kMostWidthEntries);
    for (int i = 0; i + 1 < n;) {
        const Object first = w.get(i);
        const Object next = w.get(i + 1);
        if (!first.isNum()) return true;
        const double from = first.getNum();
        if (next.isArray()) {
            const Array& run = *next.getArray();
            const int count = std::min(run.getLength(), kMostWidthEntries);
            if (from <= 2 && 2 < from + count) return false;
            for (int k = 0; k < count; ++k) {
                const Object v = run.get(k);
                if (v.isNum() && v.getNum() > 0) widths.push_back(v.getNum());
            }
            i += 2;
        } else {
            if (i + 2 >= n) return true;
            const Object value = w.get(i + 2);
            if (!next.isNum() || !value.isNum()) return true;
            if (from <= 2 && 2 <= next.getNum()) return false;
            if (value.getNum() > 0) widths.push_back(value.getNum());
            i += 3;
        }
    }
    return true;
}

}  // namespace

bool TypicalWidthWithoutCid2(XRef* xref, const GfxFont& font, double& width) {
    if (!xref || !font.isCIDFont()) return false;
    const Ref* id = font.getID();
    if (!id || id->num < 0) return false;
    const Object type0 = xref->fetch(*id);
    if (!type0.isDict()) return false;
    const Object descendants = type0.dictLookup("DescendantFonts");
    if (!descendants.isArray() || descendants.arrayGetLength() < 1) return false;
    const Object cidFont = descendants.arrayGet(0);
    if (!cidFont.isDict()) return false;
    const Object w = cidFont.dictLookup("W");
    if (!w.isArray()) return false;
    std::vector<double> widths;
    if (!CollectWidths(*w.getArray(), widths) || widths.empty()) return false;
    auto middle = widths.begin() + static_cast<std::ptrdiff_t>(widths.size() / 2);
    std::nth_element(widths.begin(), middle, widths.end());
    width = *middle / 1000;
    return true;
}

}  // namespace lexaro
