#include "docx/Measures.h"

#include <climits>
#include <cmath>

namespace lexaro {

int RoundToInt(double value) {
    if (!std::isfinite(value)) return 0;
    const double rounded = std::round(value);
    if (rounded >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (rounded <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(rounded);  // -0.0 converts to 0
}

std::string IntegerText(int value) { return std::to_string(value); }

int ToTwips(double points) { return RoundToInt(points * 20); }
int ToHalfPoints(double points) { return RoundToInt(points * 2); }
int ToEighthsOfPoint(double points) { return RoundToInt(points * 8); }
int ToPercent(double ratio) { return RoundToInt(ratio * 100); }

std::string Twips(double points) { return IntegerText(ToTwips(points)); }
std::string HalfPoints(double points) { return IntegerText(ToHalfPoints(points)); }
std::string EighthsOfPoint(double points) { return IntegerText(ToEighthsOfPoint(points)); }
std::string Percent(double ratio) { return IntegerText(ToPercent(ratio)); }

}  // namespace lexaro
