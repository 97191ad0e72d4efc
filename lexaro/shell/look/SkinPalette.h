#pragma once

#include <QColor>

// The colours every painted panel and generated picture share.
namespace lexaro::skin {

inline const QColor kCaptionFill(237, 239, 238);
inline const QColor kStatusFill(237, 239, 238);
inline const QColor kBorder(216, 220, 224);
inline const QColor kSecondaryText(128, 128, 128);
inline const QColor kPrimaryText(4, 4, 4);
inline const QColor kIdleText(111, 111, 111);
inline const QColor kOptionFill(252, 252, 252);
inline const QColor kWindowFill(255, 255, 255);
inline const QColor kComboSelectFill(10, 36, 106);
inline const QColor kAccent(45, 108, 223);  // focus rings, default buttons, selections

}  // namespace lexaro::skin
