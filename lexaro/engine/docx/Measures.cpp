#include "docx/Measures.h"

namespace lexaro {

std::string IntegerText(int value) { return std::to_string(value); }

std::string Twips(double points) { return IntegerText(ToTwips(points)); }
std::string HalfPoints(double points) { return IntegerText(ToHalfPoints(points)); }
std::string EighthsOfPoint(double points) { return IntegerText(ToEighthsOfPoint(points)); }
std::string Percent(double ratio) { return IntegerText(ToPercent(ratio)); }

}  // namespace lexaro
