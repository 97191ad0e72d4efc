#include "docx/AdvanceCompensation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "docx/Measures.h"

namespace lexaro {

namespace {

// w:spacing accepts at most this many twips either way.
constexpr double kMaxSpacingTwips = 31680;

// The integer spacings that keep every place of a run so far within its
// tolerance: each place after characters that want `wanted` twips in all
// narrows the range.
class SpacingRange {
public:
    // False, leaving the range alone, when no integer spacing would be left.
    bool narrow(double wanted, int characters, double tolerance) {
        if (characters <= 0) return std::fabs(wanted) <= tolerance;
        const double lo = std::max(lo_, (wanted - tolerance) / characters);
        const double hi = std::min(hi_, (wanted + tolerance) / characters);
        if (std::ceil(lo) > std::floor(hi)) return false;
        lo_ = lo;
        hi_ = hi;
        return true;
    }

    // The spacing within the range closest to wanted / characters, so the
    // run ends as near its wanted end as it may.
    int pick(double wanted, int characters) const {
        double v = characters > 0 ? std::round(wanted / characters) : 0;
        if (lo_ <= hi_) v = std::min(std::max(v, std::ceil(lo_)), std::floor(hi_));
        return RoundToInt(std::min(std::max(v, -kMaxSpacingTwips), kMaxSpacingTwips));
    }

private:
    double lo_ = -std::numeric_limits<double>::infinity();
    double hi_ = std::numeric_limits<double>::infinity();
};

}  // namespace

std::vector<int> CompensatedSpacing(const std::vector<CompensatedGlyph>& glyphs, double toleranceTwips) {
    const std::size_t n = glyphs.size();
    // Whether the place after glyph k is kept.
    const auto kept = [&](std::size_t k) {
        if (glyphs[k].last) return false;
        if (k + 1 >= n) return true;
        const CompensatedGlyph& next = glyphs[k + 1];
        return next.wordEdge || next.runStart || next.restart;
    };
    // A run so far: its range, what its glyphs want (carry included) and its characters.
    struct Run {
        SpacingRange range;
        double wanted = 0;
        int characters = 0;
        std::size_t end = 0;
    };
    std::vector<int> spacing(n, 0);
    double carry = 0;
    std::size_t i = 0;
    while (i < n) {
        if (glyphs[i].restart) carry = 0;
        Run run;
        run.wanted = carry;
        run.end = i;
        Run lastKept = run;  // the run up to its last kept place
        while (run.end < n && (run.end == i || !(glyphs[run.end].runStart || glyphs[run.end].restart))) {
            Run longer = run;
            longer.wanted += glyphs[run.end].wantedTwips;
            longer.characters += glyphs[run.end].characters;
            ++longer.end;
            if (kept(run.end)) {
                if (!longer.range.narrow(longer.wanted, longer.characters, toleranceTwips)) {
                    if (lastKept.end > i)
                        run = lastKept;  // end the run at a word edge
                    else if (run.end == i)
                        run = longer;  // a glyph that keeps no single spacing alone takes its average
                    // else: one word keeps no single spacing; its last glyphs start a run of their own
                    break;
                }
                lastKept = longer;
            }
            run = longer;
        }
        const int v = run.range.pick(run.wanted, run.characters);
        std::fill(spacing.begin() + static_cast<std::ptrdiff_t>(i), spacing.begin() + static_cast<std::ptrdiff_t>(run.end), v);
        carry = run.wanted - static_cast<double>(v) * run.characters;
        i = run.end;
    }
    return spacing;
}

}  // namespace lexaro
