#include "docx/AdvanceCompensation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "docx/Measures.h"

namespace lexaro {

namespace {

// w:spacing accepts at most this many twips either way.
constexpr double kMaxSpacingTwips = 31680;
constexpr double kSlackTwips = 1e-6;

// The integer spacings that keep every place of a run so far within its
// tolerance: each place after characters that want `wanted` twips in all
// narrows the range.
class SpacingRange {
public:
    // At most most; false, leaving the range alone, when no integer spacing would be left.
    bool limit(double most) {
        // The range always holds an integer (every change checks it), so a
        // bound at or above hi_ changes nothing: the common case per glyph.
        if (most >= hi_) return true;
        if (std::ceil(lo_) > std::floor(std::min(hi_, most))) return false;
        hi_ = std::min(hi_, most);
        return true;
    }

    // At least least (same contract as limit).
    bool floor(double least) {
        if (std::ceil(std::max(lo_, least)) > std::floor(hi_)) return false;
        lo_ = std::max(lo_, least);
        return true;
    }

    // False, leaving the range alone, when no integer spacing would be left.
    bool narrow(double wanted, int characters, double tolerance) {
        tolerance -= kSlackTwips;  // what rounding of doubles may add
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

    // As pick, but another value than avoid where the range has one.
    int pickBut(double wanted, int characters, double most, int avoid) const {
        const int v = pick(wanted, characters, most);
        if (v != avoid) return v;
        const double mean = characters > 0 ? wanted / characters : 0;
        const int first = mean < v ? v - 1 : v + 1, second = mean < v ? v + 1 : v - 1;
        for (int w : {first, second})
            if (w >= std::ceil(lo_) && w <= std::floor(hi_) && w <= std::floor(most)) return w;
        return v;
    }

private:
    double lo_ = -std::numeric_limits<double>::infinity();
    double hi_ = std::numeric_limits<double>::infinity();
};

}  // namespace

std::vector<int> CompensatedSpacing(const std::vector<CompensatedGlyph>& glyphs, double toleranceTwips) {
    std::vector<int> spacing;
    CompensatedSpacing(glyphs, toleranceTwips, spacing);
    return spacing;
}

void CompensatedSpacing(const std::vector<CompensatedGlyph>& glyphs, double toleranceTwips, std::vector<int>& spacing) {
    const std::size_t n = glyphs.size();
    // Whether the place after glyph k is kept.
    const auto kept = [&](std::size_t k) {
        if (glyphs[k].last) return false;
        if (k + 1 >= n) return true;
        const CompensatedGlyph& next = glyphs[k + 1];
        return next.wordEdge || next.runStart || next.restart;
    };
    const auto endsRun = [&](std::size_t k) { return glyphs[k].runStart || glyphs[k].restart; };
    // A run so far: its range, what its glyphs want (carry included), its
    // characters and the most spacing its glyphs take.
    struct Run {
        SpacingRange range;
        double wanted = 0;
        int characters = 0;
        double most = std::numeric_limits<double>::infinity();
        std::size_t end = 0;
    };
    // A run ended at a kept place: its spacing and the characters the reader
    // adds it after.
    struct Ending {
        bool valid = false;
        Run run;
        int spacing = 0;
        int spaced = 0;
    };
    const auto extend = [&](Run& run) {
        run.wanted += glyphs[run.end].wantedTwips;
        run.characters += glyphs[run.end].characters;
        run.most = std::min(run.most, glyphs[run.end].mostTwips);
        ++run.end;
    };
    // LibreOffice leaves out a negative spacing after a run's last character
    // when another run follows: a negative run that ends at a kept place
    // spreads what it needs over the characters before.
    const auto endAt = [&](const Run& run, const SpacingRange& before, int avoid) {
        Ending e;
        e.run = run;
        const bool followed = run.end < n && !glyphs[run.end - 1].last;
        SpacingRange positive = before;
        if ((!followed || positive.floor(0)) && positive.narrow(run.wanted, run.characters, toleranceTwips)) {
            e.valid = true;
            e.spacing = positive.pickBut(run.wanted, run.characters, run.most, avoid);
            e.spaced = run.characters;
        }
        if (!followed) return e;
        SpacingRange negative = before;
        const int fewer = run.characters - 1;
        if (negative.limit(-1) && negative.narrow(run.wanted, fewer, toleranceTwips)) {
            const int v = negative.pickBut(run.wanted, fewer, run.most, avoid);
            const double error = std::fabs(run.wanted - static_cast<double>(v) * fewer);
            if (!e.valid || error < std::fabs(run.wanted - static_cast<double>(e.spacing) * e.spaced)) {
                e.valid = true;
                e.spacing = v;
                e.spaced = fewer;
            }
        }
        return e;
    };
    spacing.assign(n, 0);
    double carry = 0;
    // The previous run's spacing when the reader left it out after its last
    // character: a run that follows with the same spacing would join it, so
    // it takes another where it may.
    bool dropped = false;
    int droppedSpacing = 0;
    bool joined = false;  // this run continues the one before with its spacing
    std::size_t i = 0;
    while (i < n) {
        if (endsRun(i)) dropped = joined = false;
        if (glyphs[i].restart) carry = 0;
        const int avoid = dropped && !joined ? droppedSpacing : static_cast<int>(kMaxSpacingTwips) + 1;
        Run run;
        run.wanted = carry;
        run.end = i;
        if (joined) {
            run.range.limit(droppedSpacing);
            run.range.floor(droppedSpacing);
        }
        Ending lastEnding;  // the run ended at its last kept place that allows it
        while (run.end < n && (run.end == i || !endsRun(run.end))) {
            Run longer = run;
            const std::size_t k = run.end;
            extend(longer);
            bool fits = longer.range.limit(glyphs[k].mostTwips);
            if (fits && kept(k)) {
                const SpacingRange before = longer.range;
                fits = longer.range.narrow(longer.wanted, longer.characters, toleranceTwips);
                Ending ending = endAt(longer, before, avoid);
                if (ending.valid) lastEnding = ending;
                if (!fits && ending.valid) {  // it may end here but not go on
                    run = longer;
                    break;
                }
            }
            if (!fits) {
                if (lastEnding.valid) {
                    run = lastEnding.run;  // end the run at a word edge
                } else if (longer.wanted / std::max(longer.characters, 1) > longer.most) {
                    // The first word wants more than its glyphs may take: it
                    // takes that much, the rest is carried to the blank after it.
                    run = longer;
                    while (run.end < n && !endsRun(run.end) && !kept(run.end - 1)) extend(run);
                    lastEnding = Ending();
                } else if (run.end == i) {
                    run = longer;  // a glyph that keeps no single spacing alone takes its average
                }
                // else: one word keeps no single spacing; its last glyphs start a run of their own
                break;
            }
            run = longer;
        }
        int v;
        int spaced;
        if (lastEnding.valid && lastEnding.run.end == run.end) {
            v = lastEnding.spacing;
            spaced = lastEnding.spaced;
        } else {
            v = run.range.pickBut(run.wanted, run.characters, run.most, avoid);
            const bool followed = run.end < n && !glyphs[run.end - 1].last;
            spaced = followed && v < 0 ? run.characters - 1 : run.characters;
        }
        if (dropped && !joined && v == droppedSpacing) {
            // No other spacing fits: the run joins the one before, whose last
            // character has its spacing after all; lay it out again from there.
            carry -= v;
            joined = true;
            continue;
        }
        std::fill(spacing.begin() + static_cast<std::ptrdiff_t>(i), spacing.begin() + static_cast<std::ptrdiff_t>(run.end), v);
        carry = run.wanted - static_cast<double>(v) * spaced;
        dropped = spaced < run.characters;
        droppedSpacing = v;
        joined = false;
        i = run.end;
    }
}

}  // namespace lexaro
