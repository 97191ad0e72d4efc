#include "layout/RepeatedGlyphs.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "layout/LayoutTunables.h"

namespace lexaro {

namespace {

bool SameColour(const CharRecord& a, const CharRecord& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

bool Repeats(const CharRecord& kept, const CharRecord& r) {
    const double size = std::max(kept.fontSize, r.fontSize);
    const double shift = std::fabs(r.x - kept.x);
    // The places first: most glyphs near another are not copies of it.
    return kept.angle == 0 && shift < kRepeatAdvance * size &&
           std::fabs(r.baseline - kept.baseline) < kRepeatBaseShift * size &&
           shift <= kRepeatOverlap * std::max(kept.width, r.width) && r.text == kept.text;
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

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

// The glyphs kept so far, by cell, the latest first. Every glyph of a page
// looks in nine cells, most of them empty: one flat table probed in place
// (open addressing) instead of a node per glyph and a division per look, and
// before it a bit per hash that says most empty cells are empty from a block
// small enough to stay in the first-level cache.
class KeptGlyphs {
public:
    explicit KeptGlyphs(std::size_t glyphs) : next_(glyphs, kNone), seen_(kSeenBits / 64, 0) {
        std::size_t slots = 16;
        shift_ = 60;
        while (slots < 2 * glyphs) {
            slots *= 2;
            --shift_;
        }
        slots_.assign(slots, Slot());
        mask_ = slots - 1;
    }

    // The latest glyph kept in the cell (kNone: none); next() walks back.
    std::size_t first(std::uint64_t cell) const {
        const std::uint64_t hash = Hash(cell);
        if (!(seen_[SeenWord(hash)] & SeenBit(hash))) return kNone;
        return slots_[find(cell, hash)].head;
    }
    std::size_t next(std::size_t glyph) const { return next_[glyph]; }

    void add(std::uint64_t cell, std::size_t glyph) {
        const std::uint64_t hash = Hash(cell);
        seen_[SeenWord(hash)] |= SeenBit(hash);
        Slot& slot = slots_[find(cell, hash)];
        slot.cell = cell;
        next_[glyph] = slot.head;
        slot.head = glyph;
    }

private:
    static constexpr std::size_t kSeenBits = 1 << 15;  // 4 KiB
    struct Slot {
        std::uint64_t cell = 0;
        std::size_t head = kNone;
    };

    // Multiplicative hashing: the slot from the product's top bits, the
    // filter's bit from its middle ones.
    static std::uint64_t Hash(std::uint64_t cell) { return cell * 0x9E3779B97F4A7C15ull; }
    static std::size_t SeenWord(std::uint64_t hash) { return (hash >> 38) & (kSeenBits / 64 - 1); }
    static std::uint64_t SeenBit(std::uint64_t hash) { return std::uint64_t{1} << ((hash >> 32) & 63); }

    // The cell's slot, or the empty slot where it goes (the table is never
    // more than half full).
    std::size_t find(std::uint64_t cell, std::uint64_t hash) const {
        std::size_t at = static_cast<std::size_t>(hash >> shift_);
        while (slots_[at].head != kNone && slots_[at].cell != cell) at = (at + 1) & mask_;
        return at;
    }

    std::vector<Slot> slots_;
    std::vector<std::size_t> next_;
    std::vector<std::uint64_t> seen_;
    std::size_t mask_ = 0;
    int shift_ = 60;
};

}  // namespace

void DropRepeatedGlyphs(std::vector<CharRecord>& records) {
    double largest = 0;
    for (const CharRecord& r : records)
        if (r.angle == 0 && std::isfinite(r.fontSize)) largest = std::max(largest, r.fontSize);
    const double cell = std::max(kRepeatAdvance, kRepeatBaseShift) * largest;
    if (!(cell > 0)) return;
    const CellGrid grid(cell);
    KeptGlyphs kept(records.size());
    std::vector<char> drop(records.size(), 0);
    bool any = false;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const CharRecord& r = records[i];
        std::int64_t cx, cy;
        if (r.angle != 0 || !grid.place(r.x, r.baseline, cx, cy)) continue;
        for (std::int64_t dx = -1; dx <= 1 && !drop[i]; ++dx)
            for (std::int64_t dy = -1; dy <= 1 && !drop[i]; ++dy)
                for (std::size_t k = kept.first(CellGrid::key(cx + dx, cy + dy)); k != kNone; k = kept.next(k))
                    if (Repeats(records[k], r)) {
                        Absorb(records[k], r);
                        drop[i] = 1;
                        break;
                    }
        if (drop[i])
            any = true;
        else
            kept.add(CellGrid::key(cx, cy), i);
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
