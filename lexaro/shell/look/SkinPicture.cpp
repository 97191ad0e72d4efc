#include "SkinPicture.h"

#include <QPainter>

namespace lexaro {

SkinPicture::SkinPicture(const QString& relativePath, QImage image)
    : relativePath_(relativePath), image_(std::move(image)), source_(image_.rect()) {}

int SkinPicture::width() const {
    return isNull() ? 0 : qRound(source_.width() / image_.devicePixelRatio());
}

int SkinPicture::height() const {
    return isNull() ? 0 : qRound(source_.height() / image_.devicePixelRatio());
}

void SkinPicture::draw(QPainter& painter, const QRect& target) const {
    if (isNull() || target.isEmpty()) return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image_, source_);
    painter.restore();
}

void SkinPicture::draw(QPainter& painter, const QPoint& topLeft) const {
    draw(painter, QRect(topLeft, size()));
}

void SkinPicture::drawNineSlice(QPainter& painter, const QRect& target, int margin) const {
    if (isNull() || target.isEmpty()) return;
    const qreal ratio = image_.devicePixelRatio();
    const int m = qMin(margin, qMin(width(), height()) / 2);
    const int dm = qRound(m * ratio);
    const int tm = qMin(m, qMin(target.width(), target.height()) / 2);
    const int xs[] = {source_.left(), source_.left() + dm, source_.right() + 1 - dm, source_.right() + 1};
    const int ys[] = {source_.top(), source_.top() + dm, source_.bottom() + 1 - dm, source_.bottom() + 1};
    const int xt[] = {target.left(), target.left() + tm, target.right() + 1 - tm, target.right() + 1};
    const int yt[] = {target.top(), target.top() + tm, target.bottom() + 1 - tm, target.bottom() + 1};
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const QRect from(QPoint(xs[col], ys[row]), QPoint(xs[col + 1] - 1, ys[row + 1] - 1));
            const QRect to(QPoint(xt[col], yt[row]), QPoint(xt[col + 1] - 1, yt[row + 1] - 1));
            if (from.isEmpty() || to.isEmpty()) continue;
            painter.drawImage(to, image_, from);
        }
    }
    painter.restore();
}

}  // namespace lexaro
