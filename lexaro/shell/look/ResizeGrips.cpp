#include "ResizeGrips.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWindow>

namespace lexaro {

namespace {

struct GripKind {
    const char* name;
    Qt::Edges edges;
    Qt::CursorShape cursor;
};

const GripKind kGrips[] = {
    {"resizeLeft", Qt::LeftEdge, Qt::SizeHorCursor},
    {"resizeRight", Qt::RightEdge, Qt::SizeHorCursor},
    {"resizeTop", Qt::TopEdge, Qt::SizeVerCursor},
    {"resizeBottom", Qt::BottomEdge, Qt::SizeVerCursor},
    {"resizeTopLeft", Qt::TopEdge | Qt::LeftEdge, Qt::SizeFDiagCursor},
    {"resizeTopRight", Qt::TopEdge | Qt::RightEdge, Qt::SizeBDiagCursor},
    {"resizeBottomLeft", Qt::BottomEdge | Qt::LeftEdge, Qt::SizeBDiagCursor},
    {"resizeBottomRight", Qt::BottomEdge | Qt::RightEdge, Qt::SizeFDiagCursor},
};

}  // namespace

ResizeGrips::ResizeGrips(QWidget* window) : QObject(window), window_(window) {
    for (const GripKind& kind : kGrips) {
        auto* grip = new QWidget(window);
        grip->setObjectName(kind.name);
        grip->setCursor(kind.cursor);
        grip->setProperty("edges", int(kind.edges));
        grip->setFocusPolicy(Qt::NoFocus);
        grip->setAttribute(Qt::WA_NoSystemBackground);
        grip->installEventFilter(this);
        grips_ << grip;
    }
}

void ResizeGrips::place() {
    const int w = window_->width();
    const int h = window_->height();
    const int t = kThickness;
    const int c = kCorner;
    const QRect rects[] = {
        {0, c, t, h - 2 * c},     {w - t, c, t, h - 2 * c}, {c, 0, w - 2 * c, t},     {c, h - t, w - 2 * c, t},
        {0, 0, c, c},             {w - c, 0, c, c},         {0, h - c, c, c},         {w - c, h - c, c, c},
    };
    const bool resizable = !(window_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
    for (int i = 0; i < grips_.size(); ++i) {
        QWidget* grip = grips_[i];
        grip->setGeometry(rects[i]);
        // A corner grip covers only the pixels along its two edges: its mask
        // leaves the inside of the corner to the controls there.
        if (i >= 4) {
            QRegion mask(0, 0, c, c);
            const int inX = (Qt::Edges(grip->property("edges").toInt()) & Qt::LeftEdge) ? t : 0;
            const int inY = (Qt::Edges(grip->property("edges").toInt()) & Qt::TopEdge) ? t : 0;
            mask -= QRegion(inX, inY, c - t, c - t);
            grip->setMask(mask);
        }
        grip->setVisible(resizable);
        grip->raise();
    }
}

bool ResizeGrips::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        auto* press = static_cast<QMouseEvent*>(event);
        auto* grip = qobject_cast<QWidget*>(watched);
        if (grip && press->button() == Qt::LeftButton && window_->windowHandle()) {
            window_->windowHandle()->startSystemResize(Qt::Edges(grip->property("edges").toInt()));
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace lexaro
