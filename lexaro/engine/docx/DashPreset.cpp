#include "docx/DashPreset.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace lexaro {

namespace {

struct Preset {
    const char* name;
    std::vector<double> widths;
};

// The named styles and their lengths in line widths, the plainer first (it
// wins a tie).
const Preset kPresets[] = {
    {"dash", {4, 3}},
    {"dot", {1, 3}},
    {"longdash", {8, 3}},
    {"shortdash", {3, 1}},
    {"shortdot", {1, 1}},
    {"dashdot", {4, 3, 1, 3}},
    {"longdashdot", {8, 3, 1, 3}},
    {"shortdashdot", {3, 1, 1, 1}},
    {"longdashdotdot", {8, 3, 1, 3, 1, 3}},
    {"shortdashdotdot", {3, 1, 1, 1, 1, 1}},
};

// line widths: lengths shorter than this (a dot of a round cap) count as this.
constexpr double kShortestLength = 0.1;

// How far apart two patterns of the same length look: summed log ratios of
// their lengths and of their periods.
double Distance(const std::vector<double>& a, const std::vector<double>& b) {
    double sum = 0, periodA = 0, periodB = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        sum += std::fabs(std::log(a[i] / b[i]));
        periodA += a[i];
        periodB += b[i];
    }
    return sum + std::fabs(std::log(periodA / periodB));
}

}  // namespace

std::string DashPreset(const std::vector<double>& widths) {
    std::vector<double> pattern;
    double total = 0;
    for (double w : widths) {
        if (!std::isfinite(w) || w < 0) return std::string();
        total += w;
        pattern.push_back(std::max(w, kShortestLength));
    }
    if (pattern.empty() || !(total > 0)) return std::string();
    if (pattern.size() % 2 == 1) pattern.insert(pattern.end(), pattern.begin(), pattern.end());
    // Longer patterns than a preset's are read as their first dash, dot and gaps.
    const std::size_t length = pattern.size() >= 6 ? 6 : pattern.size();
    pattern.resize(length);
    const char* best = nullptr;
    double nearest = std::numeric_limits<double>::infinity();
    for (const Preset& p : kPresets) {
        if (p.widths.size() != length) continue;
        const double d = Distance(pattern, p.widths);
        if (d < nearest) {
            nearest = d;
            best = p.name;
        }
    }
    return best ? best : "dash";
}

}  // namespace lexaro
