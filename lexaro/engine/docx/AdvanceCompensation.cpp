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
    // At most most; false, leaving the range alone, when no integer spacing would be left.
    bool limit(double most) {
        if (std::ceil(lo_) > std::floor(std::min(hi_, most))) return false;
        hi_ = std::min(hi_, most);
        return true;
    }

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
    // run ends as near its wanted end as it may, and at most most.
    int pick(double wanted, int characters, double most) const {
        double v = characters > 0 ? std::round(wanted / characters) : 0;
        if (lo_ <= hi_) v = std::min(std::max(v, std::ceil(lo_)), std::floor(hi_));
        v = std::min(v, std::floor(most));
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
    // A run so far: its range, what its glyphs want (carry included), its
    // characters and the most spacing its glyphs take.
    struct Run {
        SpacingRange range;
        SpacingRange inner;  // the range without the last kept place's own condition
        double wanted = 0;
        int characters = 0;
        double most = std::numeric_limits<double>::infinity();
        std::size_t end = 0;
    };
    const auto extend = [&](Run& run) {
        run.wanted += glyphs[run.end].wantedTwips;
        run.characters += glyphs[run.end].characters;
        run.most = std::min(run.most, glyphs[run.end].mostTwips);
        ++run.end;
    };
    const auto endsRun = [&](std::size_t k) { return glyphs[k].runStart || glyphs[k].restart; };
    std::vector<int> spacing(n, 0);
    double carry = 0;
    std::size_t i = 0;
    while (i < n) {
        if (glyphs[i].restart) carry = 0;
        Run run;
        run.wanted = carry;
        run.end = i;
        Run lastKept = run;  // the run up to its last kept place
        while (run.end < n && (run.end == i || !endsRun(run.end))) {
            Run longer = run;
            const std::size_t k = run.end;
            extend(longer);
            const bool limited = longer.range.limit(glyphs[k].mostTwips);
            if (limited && kept(k)) longer.inner = longer.range;
            const bool fits =
                limited && (!kept(k) || longer.range.narrow(longer.wanted, longer.characters, toleranceTwips));
            if (!fits) {
                if (lastKept.end > i) {
                    run = lastKept;  // end the run at a word edge
                } else if (longer.wanted / std::max(longer.characters, 1) > longer.most) {
                    // The first word wants more than its glyphs may take: it
                    // takes that much, the rest is carried to the blank after it.
                    run = longer;
                    while (run.end < n && !endsRun(run.end) && !kept(run.end - 1)) extend(run);
                } else if (run.end == i) {
                    run = longer;  // a glyph that keeps no single spacing alone takes its average
                }
                // else: one word keeps no single spacing; its last glyphs start a run of their own
                break;
            }
            if (kept(k)) lastKept = longer;
            run = longer;
        }
        int v = run.range.pick(run.wanted, run.characters, run.most);
        int spaced = run.characters;  // characters the reader adds the spacing after
        const bool followed = run.end < n && !glyphs[run.end - 1].last;
        if (followed && run.characters > 0) {
            // LibreOffice leaves out a negative spacing after a run's last
            // character when another run follows: such a run spreads what
            // it needs over the characters before.
            SpacingRange dropped = run.inner;
            const int fewer = run.characters - 1;
            const bool fits = dropped.narrow(run.wanted, fewer, toleranceTwips);
            const int w = dropped.pick(run.wanted, fewer, run.most);
            if (fits && w < 0) {
                v = w;
                spaced = fewer;
            } else if (v < 0) {
                spaced = fewer;
            }
        }
        std::fill(spacing.begin() + static_cast<std::ptrdiff_t>(i), spacing.begin() + static_cast<std::ptrdiff_t>(run.end), v);
        carry = run.wanted - static_cast<double>(v) * spaced;
        i = run.end;
    }
    return spacing;
}

}  // namespace lexaro
