#include "CShadeButtonST.h"

#include <QEnterEvent>
#include <QPainter>

#include "RenderManager.h"

namespace lexaro {

namespace {

// Draws one picture through the cache, keeping no reference afterwards.
void DrawPicture(QPainter& painter, const QString& path, qreal opacity = 1.0) {
    if (path.isEmpty()) return;
    RenderManager& cache = RenderManager::Instance();
    CImageEx* picture = cache.GetImage(path);
    painter.setOpacity(opacity);
    picture->Draw(painter, QPoint(0, 0));
    painter.setOpacity(1.0);
    cache.ReleaseImage(picture);
}

QSize PictureSize(const QString& path) {
    if (path.isEmpty()) return {};
    RenderManager& cache = RenderManager::Instance();
    CImageEx* picture = cache.GetImage(path);
    const QSize size = picture->Size();
    cache.ReleaseImage(picture);
    return size;
}

}  // namespace

CShadeButtonST::CShadeButtonST(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

void CShadeButtonST::SetBitmaps(const QString& normal, const QString& hover, const QString& down,
                                const QString& disable) {
    normal_ = normal;
    hover_ = hover;
    down_ = down;
    disable_ = disable;
    updateGeometry();
    update();
}

void CShadeButtonST::SetBitmapFolder(const QString& folder, bool withDisable) {
    const QString base = folder.endsWith('/') ? folder : folder + '/';
    SetBitmaps(base + "normal.png", base + "hover.png", base + "down.png",
               withDisable ? base + "disable.png" : QString());
}

void CShadeButtonST::SetSinglePicture(const QString& picture, const QString& disable) {
    SetBitmaps(picture, picture, picture, disable);
}

void CShadeButtonST::SizeToPicture() {
    const QSize size = PictureSize(normal_);
    if (!size.isEmpty()) resize(size);
}

QSize CShadeButtonST::sizeHint() const {
    const QSize size = PictureSize(normal_);
    return size.isEmpty() ? QSize(24, 24) : size;
}

QString CShadeButtonST::CurrentPicture() const {
    if (!isEnabled()) return disable_.isEmpty() ? normal_ : disable_;
    if (isDown() || (isCheckable() && isChecked())) return down_;
    if (hovered_) return hover_;
    return normal_;
}

void CShadeButtonST::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool fadedNormal = !isEnabled() && disable_.isEmpty();
    DrawPicture(painter, CurrentPicture(), fadedNormal ? 0.45 : 1.0);
}

void CShadeButtonST::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CShadeButtonST::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void CShadeButtonST::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        if (!isEnabled()) hovered_ = false;
        update();
    }
    QAbstractButton::changeEvent(event);
}

}  // namespace lexaro
