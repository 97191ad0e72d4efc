#include "layout/RepeatedGlyphs.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <unordered_map>

#include "layout/LayoutTunables.h"

namespace lexaro {

namespace {

bool SameColour(const CharRecord& a, const CharRecord& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

bool Repeats(const CharRecord& kept, const CharRecord& r) {
    const double size = std::max(kept.fontSize, r.fontSize);
    const double shift = std::fabs(r.x - kept.x);
    return kept.angle == 0 && r.text == kept.text && shift < kRepeatAdvance * size &&
           shift <= kRepeatOverlap * std::max(kept.width, r.width) &&
           std::fabs(r.baseline - kept.baseline) < kRepeatBaseShift * size;
}

// Folds a later copy into the glyph kept for both: copies of one colour
// embolden the first; a visible copy of another colour lies on top of a
// shadow and takes its place.
void Absorb(CharRecord& kept, const CharRecord& copy) {
    const double size = std::max(kept.fontSize, copy.fontSize);
    if (SameColour(kept, copy)) {
        if (std::fabs(copy.x - kept.x) > kBoldCopyShift * size) kept.bold = true;
        kept.invisible = kept.invisible && copy.invisible;
    } else if (!copy.invisible) {
        const bool bold = kept.bold;
        kept = copy;
        kept.bold = kept.bold || bold;
    }
}

// The page is cut into square cells no smaller than the largest distance a
// copy may lie off: a copy lies in its original's cell or a neighbouring one.
class CellGrid {
public:
    explicit CellGrid(double cell) : cell_(cell) {}

    bool place(double x, double y, std::int64_t& cx, std::int64_t& cy) const {
        const double fx = std::floor(x / cell_), fy = std::floor(y / cell_);
        constexpr double kLimit = static_cast<double>(std::numeric_limits<std::int32_t>::max() - 1);
        if (!(std::fabs(fx) < kLimit && std::fabs(fy) < kLimit)) return false;
        cx = static_cast<std::int64_t>(fx);
        cy = static_cast<std::int64_t>(fy);
        return true;
    }
    static std::uint64_t key(std::int64_t cx, std::int64_t cy) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(cx)) << 32) |
               static_cast<std::uint32_t>(cy);
    }

private:
    double cell_;
};

}  // namespace

void DropRepeatedGlyphs(std::vector<CharRecord>& records) {
    double largest = 0;
    for (const CharRecord& r : records)
        if (r.angle == 0 && std::isfinite(r.fontSize)) largest = std::max(largest, r.fontSize);
    const double cell = std::max(kRepeatAdvance, kRepeatBaseShift) * largest;
    if (!(cell > 0)) return;
    const CellGrid grid(cell);
    std::unordered_multimap<std::uint64_t, std::size_t> kept;
    kept.reserve(records.size());
    std::vector<char> drop(records.size(), 0);
    bool any = false;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const CharRecord& r = records[i];
        std::int64_t cx, cy;
        if (r.angle != 0 || !grid.place(r.x, r.baseline, cx, cy)) continue;
        for (std::int64_t dx = -1; dx <= 1 && !drop[i]; ++dx)
            for (std::int64_t dy = -1; dy <= 1 && !drop[i]; ++dy) {
                const auto range = kept.equal_range(CellGrid::key(cx + dx, cy + dy));
                for (auto it = range.first; it != range.second; ++it)
                    if (Repeats(records[it->second], r)) {
                        Absorb(records[it->second], r);
                        drop[i] = 1;
                        break;
                    }
            }
        if (drop[i])
            any = true;
        else
            kept.emplace(CellGrid::key(cx, cy), i);
    }
    if (!any) return;
    std::size_t out = 0;
    for (std::size_t i = 0; i < records.size(); ++i)
        if (!drop[i]) {
            if (out != i) records[out] = std::move(records[i]);
            ++out;
        }
    records.resize(out);
}

}  // namespace lexaro
