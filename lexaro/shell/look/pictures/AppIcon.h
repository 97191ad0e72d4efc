#pragma once

#include <QString>

namespace picturegen {

// Writes the application icon into an icon theme folder (for example
// "icons/"): hicolor/NxN/apps/lexaro.png at the usual sizes and
// hicolor/scalable/apps/lexaro.svg. False when a file cannot be written.
bool DrawAppIcons(const QString& themeRoot);

}  // namespace picturegen
