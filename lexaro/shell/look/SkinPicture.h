#pragma once

#include <QImage>
#include <QRect>
#include <QString>

class QPainter;

namespace lexaro {

// One interface picture and the part of it that is drawn. A picture that
// could not be loaded is null and draws nothing.
class SkinPicture {
public:
    SkinPicture() = default;
    SkinPicture(const QString& relativePath, QImage image);

    const QString& relativePath() const { return relativePath_; }
    bool isNull() const { return image_.isNull(); }
    const QImage& image() const { return image_; }

    // Size in logical pixels (a 2x picture reports half its pixel size).
    int width() const;
    int height() const;
    QSize size() const { return {width(), height()}; }

    // Draws the source part scaled into the target rectangle.
    void draw(QPainter& painter, const QRect& target) const;
    // Draws at its own size with the top-left corner at the point.
    void draw(QPainter& painter, const QPoint& topLeft) const;
    // Draws keeping `margin` pixels at each edge unscaled (frames, strips).
    void drawNineSlice(QPainter& painter, const QRect& target, int margin) const;

private:
    QString relativePath_;
    QImage image_;
    QRect source_;  // in device pixels
};

}  // namespace lexaro
