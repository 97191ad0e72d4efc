#include "ShadowWindow.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>

#include <xcb/xcb.h>

#include <cstdlib>

#include "RenderManager.h"

namespace lexaro {

namespace {

constexpr int kCorner = 24;

// Keeps both ends of the picture (along its long side) and stretches the middle.
void drawStretchedMiddle(QPainter& painter, const SkinPicture& picture, const QRect& target) {
    if (picture.isNull() || target.isEmpty()) return;
    const QImage& image = picture.image();
    const qreal ratio = image.devicePixelRatio();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const bool horizontal = picture.width() >= picture.height();
    const int length = horizontal ? target.width() : target.height();
    const int natural = horizontal ? picture.width() : picture.height();
    const int end = qMin(kCorner, qMin(natural, length) / 2);
    const int endPx = qRound(end * ratio);
    const int fullPx = horizontal ? image.width() : image.height();
    const int crossPx = horizontal ? image.height() : image.width();
    auto srcPart = [&](int from, int size) {
        return horizontal ? QRect(from, 0, size, crossPx) : QRect(0, from, crossPx, size);
    };
    auto dstPart = [&](int from, int size) {
        return horizontal ? QRect(target.left() + from, target.top(), size, target.height())
                          : QRect(target.left(), target.top() + from, target.width(), size);
    };
    painter.drawImage(dstPart(0, end), image, srcPart(0, endPx));
    painter.drawImage(dstPart(end, length - 2 * end), image, srcPart(endPx, fullPx - 2 * endPx));
    painter.drawImage(dstPart(length - end, end), image, srcPart(fullPx - endPx, endPx));
}

}  // namespace

ShadowWindow::ShadowWindow(QWidget* mainWindow, const QString& picture, const QSize& canvas)
    : QWidget(mainWindow, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                              Qt::WindowTransparentForInput | Qt::NoDropShadowWindowHint),
      picture_(picture),
      canvas_(canvas) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    resize(canvas);
}

void ShadowWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    RenderManager& cache = RenderManager::instance();
    SkinPicture* picture = cache.getImage(picture_);
    drawStretchedMiddle(painter, *picture, rect());
    cache.releaseImage(picture);
}

namespace {

// True when a compositing manager owns the X11 selection for screen 0.
bool x11Compositing() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return false;
    const char name[] = "_NET_WM_CM_S0";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
    if (!atom) return false;
    bool owned = false;
    if (atom->atom != XCB_ATOM_NONE) {
        xcb_get_selection_owner_reply_t* owner =
            xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
        owned = owner && owner->owner != XCB_NONE;
        std::free(owner);
    }
    std::free(atom);
    return owned;
}

}  // namespace

bool ShadowWindows::supported() {
    const QString platform = QGuiApplication::platformName();
    if (platform == "offscreen") return true;
    if (platform == "xcb") return x11Compositing();
    return false;
}

ShadowWindows::ShadowWindows(QWidget* mainWindow)
    : QObject(mainWindow),
      main_(mainWindow),
      up_(new TopShadow(mainWindow)),
      down_(new BottomShadow(mainWindow)),
      left_(new LeftShadow(mainWindow)),
      right_(new RightShadow(mainWindow)),
      upMin_(new ShortTopShadow(mainWindow)),
      downMin_(new ShortBottomShadow(mainWindow)),
      enabled_(supported()) {
    if (enabled_) main_->installEventFilter(this);
}

ShadowWindows::~ShadowWindows() {
    if (main_) main_->removeEventFilter(this);
}

void ShadowWindows::setExpanded(bool expanded) {
    expanded_ = expanded;
    if (!enabled_) return;
    place();
    if (mainWindowShowing()) showAll();
}

bool ShadowWindows::mainWindowShowing() const {
    return main_->isVisible() && !main_->isMinimized();
}

void ShadowWindows::place() {
    const QRect client(main_->mapToGlobal(QPoint(0, 0)), main_->size());
    const int lw = left_->width();
    const int rh = right_->width();
    const int across = lw + client.width() + rh;
    ShadowWindow* top = expanded_ ? up_ : upMin_;
    ShadowWindow* bottom = expanded_ ? down_ : downMin_;
    top->setGeometry(client.left() - lw, client.top() - top->height(), across, top->height());
    bottom->setGeometry(client.left() - lw, client.bottom() + 1, across, bottom->height());
    left_->setGeometry(client.left() - lw, client.top(), lw, client.height());
    right_->setGeometry(client.right() + 1, client.top(), rh, client.height());
}

void ShadowWindows::showAll() {
    if (!enabled_) return;
    place();
    ShadowWindow* shownTop = expanded_ ? up_ : upMin_;
    ShadowWindow* shownBottom = expanded_ ? down_ : downMin_;
    for (ShadowWindow* shadow : {up_, down_, upMin_, downMin_})
        shadow->setVisible(shadow == shownTop || shadow == shownBottom);
    left_->show();
    right_->show();
}

bool ShadowWindows::eventFilter(QObject* watched, QEvent* event) {
    if (watched != main_) return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        if (mainWindowShowing()) place();
        break;
    case QEvent::Show:
        showAll();
        break;
    case QEvent::Hide:
        for (QWidget* shadow : {up_, down_, left_, right_, upMin_, downMin_}) shadow->hide();
        break;
    case QEvent::WindowStateChange:
        if (main_->isMinimized()) {
            for (QWidget* shadow : {up_, down_, left_, right_, upMin_, downMin_}) shadow->hide();
        } else if (main_->isVisible()) {
            showAll();
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace lexaro
