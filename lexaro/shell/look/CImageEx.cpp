#include "CImageEx.h"

#include <QPainter>

namespace lexaro {

CImageEx::CImageEx(const QString& relativePath, QImage image)
    : relativePath_(relativePath), image_(std::move(image)), source_(image_.rect()) {}

int CImageEx::Width() const {
    return IsNull() ? 0 : qRound(source_.width() / image_.devicePixelRatio());
}

int CImageEx::Height() const {
    return IsNull() ? 0 : qRound(source_.height() / image_.devicePixelRatio());
}

void CImageEx::Draw(QPainter& painter, const QRect& target) const {
    if (IsNull() || target.isEmpty()) return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image_, source_);
    painter.restore();
}

void CImageEx::Draw(QPainter& painter, const QPoint& topLeft) const {
    Draw(painter, QRect(topLeft, Size()));
}

void CImageEx::DrawNineSlice(QPainter& painter, const QRect& target, int margin) const {
    if (IsNull() || target.isEmpty()) return;
    const qreal ratio = image_.devicePixelRatio();
    const int m = qMin(margin, qMin(Width(), Height()) / 2);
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
