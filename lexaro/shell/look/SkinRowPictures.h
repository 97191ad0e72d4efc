#pragma once

#include <QRect>
#include <QString>

class QPainter;

namespace lexaro {

// The pictures of a file-list row, by the names the row drawing uses:
// "remove", "pdf", the output formats "docx", "txt", "html", "rtf",
// "search", the status pictures "waiting", "success", "failure",
// "converting", the animation frames "1" to "7", and "selected" (the
// selected row's background).
enum class PictureState { Normal, Hover, Down, Disable };

// Path relative to the application folder; empty for an unknown name.
QString rowPicturePath(const QString& name, PictureState state = PictureState::Normal);

// Draws the picture at its own size, centred in the rectangle (stretched
// to it for "selected"). Unknown names and missing pictures draw nothing.
void drawRowPicture(QPainter& painter, const QRect& rect, const QString& name,
                    PictureState state = PictureState::Normal);

}  // namespace lexaro
