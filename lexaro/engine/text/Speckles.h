#pragma once

#include "text/PageRecognizer.h"

namespace lexaro {

// The share of a picture's pixels that stand alone: a dark pixel with no
// dark neighbour, or a light one with no light neighbour (of the eight
// around it). Clean print has almost none; dust, toner spray and a noisy
// scanner leave many, and the recogniser reads them as stray marks that
// widen lines and words and make lines of their own.
double IsolatedPixelShare(const GreyPicture& picture);

// Whether a picture is speckled enough to be smoothed before it is read.
bool IsSpeckled(const GreyPicture& picture);

}  // namespace lexaro
