#pragma once

#include <string>

namespace lexaro {

// WordprocessingML measures are integers in fixed units. Every measure the
// emitter writes goes through these helpers: rounded to the nearest unit
// (halves away from zero), never "-0", not-a-number and infinities as 0,
// clamped to the range of int.

// The nearest integer to value.
int RoundToInt(double value);
// value as decimal digits ("-12", "0", "240").
std::string IntegerText(int value);

// Points to twentieths of a point (w:ind, w:spacing, w:pgSz, w:pgMar, w:cols, w:tab/@w:pos).
int ToTwips(double points);
// Points to half-points (w:sz, w:szCs, w:position, w:kern).
int ToHalfPoints(double points);
// Points to eighths of a point (border widths).
int ToEighthsOfPoint(double points);
// A ratio (1.0 is 100 %) to whole percent (w:w).
int ToPercent(double ratio);

std::string Twips(double points);
std::string HalfPoints(double points);
std::string EighthsOfPoint(double points);
std::string Percent(double ratio);

}  // namespace lexaro
