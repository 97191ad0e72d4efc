#include "PictureButton.h"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QPainter>

#include "RenderManager.h"
#include "SkinPalette.h"

namespace lexaro {

namespace {

// Draws one picture through the cache, keeping no reference afterwards.
void drawPicture(QPainter& painter, const QString& path, qreal opacity = 1.0) {
    if (path.isEmpty()) return;
    RenderManager& cache = RenderManager::instance();
    SkinPicture* picture = cache.getImage(path);
    painter.setOpacity(opacity);
    picture->draw(painter, QPoint(0, 0));
    painter.setOpacity(1.0);
    cache.releaseImage(picture);
}

QSize pictureSize(const QString& path) {
    if (path.isEmpty()) return {};
    RenderManager& cache = RenderManager::instance();
    SkinPicture* picture = cache.getImage(path);
    const QSize size = picture->size();
    cache.releaseImage(picture);
    return size;
}

}  // namespace

PictureButton::PictureButton(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    // Reached by Tab (with a focus ring), not taken by a click.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
}

void PictureButton::setBitmaps(const QString& normal, const QString& hover, const QString& down,
                                const QString& disable) {
    normal_ = normal;
    hover_ = hover;
    down_ = down;
    disable_ = disable;
    updateGeometry();
    update();
}

void PictureButton::setBitmapFolder(const QString& folder, bool withDisable) {
    const QString base = folder.endsWith('/') ? folder : folder + '/';
    setBitmaps(base + "normal.png", base + "hover.png", base + "down.png",
               withDisable ? base + "disable.png" : QString());
}

void PictureButton::setSinglePicture(const QString& picture, const QString& disable) {
    setBitmaps(picture, picture, picture, disable);
}

void PictureButton::sizeToPicture() {
    const QSize size = pictureSize(normal_);
    if (!size.isEmpty()) resize(size);
}

QSize PictureButton::sizeHint() const {
    const QSize size = pictureSize(normal_);
    return size.isEmpty() ? QSize(24, 24) : size;
}

QString PictureButton::currentPicture() const {
    if (!isEnabled()) return disable_.isEmpty() ? normal_ : disable_;
    if (isDown() || (isCheckable() && isChecked())) return down_;
    if (hovered_) return hover_;
    return normal_;
}

void PictureButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool fadedNormal = !isEnabled() && disable_.isEmpty();
    drawPicture(painter, currentPicture(), fadedNormal ? 0.45 : 1.0);
    if (hasFocus() && keyboardFocus_) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(skin::kAccent, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }
}

// The ring shows where the keyboard is, not where the window's focus landed
// at start or after a click elsewhere.
void PictureButton::focusInEvent(QFocusEvent* event) {
    keyboardFocus_ = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
                     event->reason() == Qt::ShortcutFocusReason;
    update();
    QAbstractButton::focusInEvent(event);
}

void PictureButton::focusOutEvent(QFocusEvent* event) {
    update();
    QAbstractButton::focusOutEvent(event);
}

void PictureButton::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PictureButton::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void PictureButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        if (!isEnabled()) hovered_ = false;
        update();
    }
    QAbstractButton::changeEvent(event);
}

}  // namespace lexaro
