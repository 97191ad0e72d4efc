#include "Canvas.h"

#include <QDir>
#include <QFileInfo>
#include <QLinearGradient>
#include <QtMath>

#include <cstdio>

namespace picturegen {

Canvas::Canvas(const QString& root) : root_(root.endsWith('/') ? root : root + '/') {}

void Canvas::Write(const QString& relative, const QImage& image, int scale) {
    QString path = root_ + relative;
    if (scale == 2) path.insert(path.lastIndexOf('.'), "@2x");
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        failed_ = true;
    }
    ++count_;
}

void Canvas::Save(const QString& relative, QSize size, const Draw& draw) {
    for (int scale : {1, 2}) {
        QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        painter.scale(scale, scale);
        draw(painter);
        painter.end();
        Write(relative, image, scale);
    }
}

void Canvas::SaveComputed(const QString& relative, QSize size, const std::function<QImage(QSize, int)>& compute) {
    for (int scale : {1, 2}) Write(relative, compute(size * scale, scale), scale);
}

QFont UiFont(qreal pixelSize, QFont::Weight weight) {
    QFont font;
    font.setFamilies({"Noto Sans CJK SC", "Noto Sans", "DejaVu Sans", "Liberation Sans"});
    font.setPixelSize(qRound(pixelSize));
    font.setWeight(weight);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QPen Stroke(const QColor& colour, qreal width) {
    QPen pen(colour, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

QPainterPath RoundedRect(const QRectF& rect, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

namespace {

struct Pen {
    Pen(QPainter& p, const QColor& c, qreal w = 1.6) : p(p) {
        p.save();
        p.setPen(Stroke(c, w));
        p.setBrush(Qt::NoBrush);
    }
    ~Pen() { p.restore(); }
    QPainter& p;
};

}  // namespace

void IconPlusFile(QPainter& p, const QColor& c) {
    Pen pen(p, c);
    QPainterPath page;
    page.moveTo(9.5, 1.8);
    page.lineTo(3.8, 1.8);
    page.quadTo(2.5, 1.8, 2.5, 3.1);
    page.lineTo(2.5, 12.9);
    page.quadTo(2.5, 14.2, 3.8, 14.2);
    page.lineTo(8, 14.2);
    p.drawPath(page);
    QPainterPath fold;
    fold.moveTo(9.5, 1.8);
    fold.lineTo(13.2, 5.5);
    fold.lineTo(13.2, 8.5);
    p.drawPath(fold);
    p.drawLine(QPointF(12, 10.5), QPointF(12, 15));
    p.drawLine(QPointF(9.75, 12.75), QPointF(14.25, 12.75));
}

void IconMinus(QPainter& p, const QColor& c) {
    Pen pen(p, c);
    p.drawEllipse(QRectF(2, 2, 12, 12));
    p.drawLine(QPointF(5.3, 8), QPointF(10.7, 8));
}

void IconBroom(QPainter& p, const QColor& c) {
    Pen pen(p, c);
    p.drawLine(QPointF(13.5, 2.5), QPointF(8.6, 7.4));
    QPainterPath brush;
    brush.moveTo(7.2, 6.4);
    brush.lineTo(9.6, 8.8);
    brush.quadTo(9.2, 12.4, 6.2, 14.2);
    brush.lineTo(1.8, 9.8);
    brush.quadTo(3.6, 6.8, 7.2, 6.4);
    p.drawPath(brush);
    p.drawLine(QPointF(4.4, 12.2), QPointF(6.1, 10.5));
}

void IconConvert(QPainter& p, const QColor& c) {
    Pen pen(p, c, 1.8);
    QPainterPath arrow;
    arrow.moveTo(2.5, 8);
    arrow.lineTo(13, 8);
    p.drawPath(arrow);
    QPainterPath head;
    head.moveTo(9, 3.8);
    head.lineTo(13.4, 8);
    head.lineTo(9, 12.2);
    p.drawPath(head);
}

void IconStop(QPainter& p, const QColor& c) {
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(3.5, 3.5, 9, 9), 1.8, 1.8);
    p.restore();
}

void IconPanel(QPainter& p, const QColor& c) {
    Pen pen(p, c);
    p.drawRoundedRect(QRectF(1.8, 2.8, 12.4, 10.4), 2, 2);
    p.drawLine(QPointF(9.8, 2.8), QPointF(9.8, 13.2));
    p.drawLine(QPointF(11.4, 5.6), QPointF(12.4, 5.6));
    p.drawLine(QPointF(11.4, 7.6), QPointF(12.4, 7.6));
}

void IconFolder(QPainter& p, const QColor& c) {
    Pen pen(p, c);
    QPainterPath folder;
    folder.moveTo(1.8, 12.2);
    folder.lineTo(1.8, 3.8);
    folder.quadTo(1.8, 2.8, 2.8, 2.8);
    folder.lineTo(5.8, 2.8);
    folder.lineTo(7.4, 4.6);
    folder.lineTo(13.2, 4.6);
    folder.quadTo(14.2, 4.6, 14.2, 5.6);
    folder.lineTo(14.2, 12.2);
    folder.quadTo(14.2, 13.2, 13.2, 13.2);
    folder.lineTo(2.8, 13.2);
    folder.quadTo(1.8, 13.2, 1.8, 12.2);
    p.drawPath(folder);
    p.drawLine(QPointF(1.8, 6.8), QPointF(14.2, 6.8));
}

void IconTrash(QPainter& p, const QColor& c) {
    Pen pen(p, c);
    p.drawLine(QPointF(2.2, 4.2), QPointF(13.8, 4.2));
    QPainterPath lid;
    lid.moveTo(5.8, 4.2);
    lid.lineTo(6.4, 2.2);
    lid.lineTo(9.6, 2.2);
    lid.lineTo(10.2, 4.2);
    p.drawPath(lid);
    QPainterPath bin;
    bin.moveTo(3.6, 4.2);
    bin.lineTo(4.4, 13);
    bin.quadTo(4.5, 14, 5.5, 14);
    bin.lineTo(10.5, 14);
    bin.quadTo(11.5, 14, 11.6, 13);
    bin.lineTo(12.4, 4.2);
    p.drawPath(bin);
    p.drawLine(QPointF(6.8, 6.8), QPointF(6.8, 11.4));
    p.drawLine(QPointF(9.2, 6.8), QPointF(9.2, 11.4));
}

void IconBook(QPainter& p, const QColor& c) {
    Pen pen(p, c);
    QPainterPath left;
    left.moveTo(8, 4);
    left.quadTo(5.2, 2.4, 1.8, 2.8);
    left.lineTo(1.8, 12.6);
    left.quadTo(5.2, 12.2, 8, 13.8);
    p.drawPath(left);
    QPainterPath right;
    right.moveTo(8, 4);
    right.quadTo(10.8, 2.4, 14.2, 2.8);
    right.lineTo(14.2, 12.6);
    right.quadTo(10.8, 12.2, 8, 13.8);
    p.drawPath(right);
    p.drawLine(QPointF(8, 4), QPointF(8, 13.8));
}

void IconChat(QPainter& p, const QColor& c) {
    Pen pen(p, c);
    QPainterPath bubble;
    bubble.moveTo(4, 2.5);
    bubble.lineTo(12, 2.5);
    bubble.quadTo(14, 2.5, 14, 4.5);
    bubble.lineTo(14, 9.5);
    bubble.quadTo(14, 11.5, 12, 11.5);
    bubble.lineTo(7.5, 11.5);
    bubble.lineTo(4.5, 14);
    bubble.lineTo(4.5, 11.5);
    bubble.lineTo(4, 11.5);
    bubble.quadTo(2, 11.5, 2, 9.5);
    bubble.lineTo(2, 4.5);
    bubble.quadTo(2, 2.5, 4, 2.5);
    p.drawPath(bubble);
    p.drawLine(QPointF(5.2, 6), QPointF(10.8, 6));
    p.drawLine(QPointF(5.2, 8.4), QPointF(9, 8.4));
}

void IconRefresh(QPainter& p, const QColor& c) {
    Pen pen(p, c);
    const QRectF ring(2.5, 2.5, 11, 11);
    p.drawArc(ring, 30 * 16, 150 * 16);
    p.drawArc(ring, 210 * 16, 150 * 16);
    QPainterPath head1;
    head1.moveTo(12.9, 1.6);
    head1.lineTo(12.9, 5.0);
    head1.lineTo(9.6, 5.0);
    p.drawPath(head1);
    QPainterPath head2;
    head2.moveTo(3.1, 14.4);
    head2.lineTo(3.1, 11.0);
    head2.lineTo(6.4, 11.0);
    p.drawPath(head2);
}

void IconGlobe(QPainter& p, const QColor& c) {
    Pen pen(p, c, 1.4);
    p.drawEllipse(QRectF(2, 2, 12, 12));
    p.drawEllipse(QRectF(5.2, 2, 5.6, 12));
    p.drawLine(QPointF(2.2, 8), QPointF(13.8, 8));
}

void IconHeart(QPainter& p, const QColor& c) {
    Pen pen(p, c);
    QPainterPath heart;
    heart.moveTo(8, 13.6);
    heart.cubicTo(3.5, 10.6, 1.6, 8.2, 1.8, 5.6);
    heart.cubicTo(2.0, 3.2, 4.0, 2.2, 5.4, 2.3);
    heart.cubicTo(6.6, 2.4, 7.5, 3.2, 8, 4.3);
    heart.cubicTo(8.5, 3.2, 9.4, 2.4, 10.6, 2.3);
    heart.cubicTo(12.0, 2.2, 14.0, 3.2, 14.2, 5.6);
    heart.cubicTo(14.4, 8.2, 12.5, 10.6, 8, 13.6);
    p.drawPath(heart);
}

void IconInfo(QPainter& p, const QColor& c) {
    Pen pen(p, c);
    p.drawEllipse(QRectF(2, 2, 12, 12));
    p.drawLine(QPointF(8, 7.4), QPointF(8, 11.2));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(8, 5.0), 1.0, 1.0);
}

void IconPower(QPainter& p, const QColor& c) {
    Pen pen(p, c);
    p.drawArc(QRectF(2.4, 3, 11.2, 11.2), 125 * 16, 290 * 16);
    p.drawLine(QPointF(8, 1.8), QPointF(8, 7.6));
}

void IconMenu(QPainter& p, const QColor& c) {
    Pen pen(p, c, 1.6);
    p.drawLine(QPointF(3, 4.5), QPointF(13, 4.5));
    p.drawLine(QPointF(3, 8), QPointF(13, 8));
    p.drawLine(QPointF(3, 11.5), QPointF(13, 11.5));
}

void IconMinimise(QPainter& p, const QColor& c) {
    Pen pen(p, c, 1.6);
    p.drawLine(QPointF(3.5, 8.5), QPointF(12.5, 8.5));
}

void IconMaximise(QPainter& p, const QColor& c) {
    Pen pen(p, c, 1.4);
    p.drawRoundedRect(QRectF(3.5, 3.5, 9, 9), 1.2, 1.2);
}

void IconRestore(QPainter& p, const QColor& c) {
    Pen pen(p, c, 1.4);
    p.drawRoundedRect(QRectF(3, 5.5, 7.5, 7.5), 1.2, 1.2);
    QPainterPath back;
    back.moveTo(5.5, 5.5);
    back.lineTo(5.5, 3);
    back.lineTo(13, 3);
    back.lineTo(13, 10.5);
    back.lineTo(10.5, 10.5);
    p.drawPath(back);
}

void IconClose(QPainter& p, const QColor& c) {
    Pen pen(p, c, 1.6);
    p.drawLine(QPointF(4, 4), QPointF(12, 12));
    p.drawLine(QPointF(12, 4), QPointF(4, 12));
}

void IconSearch(QPainter& p, const QColor& c) {
    Pen pen(p, c, 1.7);
    p.drawEllipse(QRectF(2.2, 2.2, 8.6, 8.6));
    p.drawLine(QPointF(9.9, 9.9), QPointF(13.8, 13.8));
}

void IconCheck(QPainter& p, const QColor& c, qreal width) {
    Pen pen(p, c, width);
    QPainterPath tick;
    tick.moveTo(3.6, 8.4);
    tick.lineTo(6.6, 11.2);
    tick.lineTo(12.4, 4.8);
    p.drawPath(tick);
}

void IconChevronDown(QPainter& p, const QColor& c) {
    Pen pen(p, c, 1.6);
    QPainterPath chevron;
    chevron.moveTo(4.5, 6.5);
    chevron.lineTo(8, 10);
    chevron.lineTo(11.5, 6.5);
    p.drawPath(chevron);
}

void IconEye(QPainter& p, const QColor& c) {
    Pen pen(p, c, 1.3);
    QPainterPath eye;
    eye.moveTo(1.2, 8);
    eye.cubicTo(3.5, 3.6, 12.5, 3.6, 14.8, 8);
    eye.cubicTo(12.5, 12.4, 3.5, 12.4, 1.2, 8);
    p.drawPath(eye);
    p.drawEllipse(QPointF(8, 8), 2.4, 2.4);
}

void IconLock(QPainter& p, const QColor& c) {
    Pen pen(p, c, 1.6);
    p.drawRoundedRect(QRectF(3, 7, 10, 7.4), 1.6, 1.6);
    QPainterPath shackle;
    shackle.moveTo(5.2, 7);
    shackle.lineTo(5.2, 5.0);
    shackle.cubicTo(5.2, 1.4, 10.8, 1.4, 10.8, 5.0);
    shackle.lineTo(10.8, 7);
    p.drawPath(shackle);
    p.drawLine(QPointF(8, 9.8), QPointF(8, 11.4));
}

void Document(QPainter& p, const QRectF& box, const QColor& band, const QString& label, bool muted) {
    p.save();
    const qreal w = box.width();
    const qreal h = box.height();
    const qreal fold = w * 0.3;
    const qreal r = w * 0.09;
    QPainterPath page;
    page.moveTo(box.left() + r, box.top());
    page.lineTo(box.right() - fold, box.top());
    page.lineTo(box.right(), box.top() + fold);
    page.lineTo(box.right(), box.bottom() - r);
    page.quadTo(box.right(), box.bottom(), box.right() - r, box.bottom());
    page.lineTo(box.left() + r, box.bottom());
    page.quadTo(box.left(), box.bottom(), box.left(), box.bottom() - r);
    page.lineTo(box.left(), box.top() + r);
    page.quadTo(box.left(), box.top(), box.left() + r, box.top());
    const QColor edge = muted ? ink::lineDisabled : QColor(196, 202, 212);
    p.setPen(QPen(edge, qMax(1.0, w / 24.0)));
    p.setBrush(muted ? ink::fillDisabled : QColor(255, 255, 255));
    p.drawPath(page);
    QPainterPath corner;
    corner.moveTo(box.right() - fold, box.top());
    corner.lineTo(box.right() - fold, box.top() + fold - r);
    corner.quadTo(box.right() - fold, box.top() + fold, box.right() - fold + r, box.top() + fold);
    corner.lineTo(box.right(), box.top() + fold);
    p.setBrush(muted ? ink::lineDisabled : QColor(226, 230, 236));
    p.drawPath(corner);
    const QColor bandColour = muted ? ink::textDisabled : band;
    if (label.isEmpty()) {
        p.setPen(QPen(bandColour, qMax(1.0, h / 16.0), Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 3; ++i) {
            const qreal y = box.top() + h * (0.45 + 0.15 * i);
            p.drawLine(QPointF(box.left() + w * 0.22, y), QPointF(box.right() - w * (i == 2 ? 0.4 : 0.22), y));
        }
    } else {
        const QRectF tag(box.left() - w * 0.12, box.top() + h * 0.5, w * 0.84, h * 0.32);
        p.setPen(Qt::NoPen);
        p.setBrush(bandColour);
        p.drawRoundedRect(tag, h * 0.06, h * 0.06);
        p.setPen(Qt::white);
        p.setFont(UiFont(tag.height() * 0.72, QFont::Bold));
        p.drawText(tag, Qt::AlignCenter, label);
    }
    p.restore();
}

void ProductMark(QPainter& p, const QRectF& box) {
    p.save();
    const qreal s = box.width();
    QLinearGradient back(box.topLeft(), box.bottomRight());
    back.setColorAt(0, QColor(76, 141, 255));
    back.setColorAt(1, QColor(36, 82, 196));
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    p.drawRoundedRect(box, s * 0.22, s * 0.22);
    // A soft highlight across the top half.
    QLinearGradient shine(box.topLeft(), QPointF(box.left(), box.center().y()));
    shine.setColorAt(0, QColor(255, 255, 255, 46));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    p.setBrush(shine);
    p.drawRoundedRect(QRectF(box.left(), box.top(), s, s * 0.5), s * 0.22, s * 0.22);
    // The page: white, folded corner, with three lines of text.
    const QRectF page(box.left() + s * 0.26, box.top() + s * 0.18, s * 0.48, s * 0.64);
    const qreal fold = page.width() * 0.32;
    QPainterPath sheet;
    sheet.moveTo(page.left(), page.top() + s * 0.03);
    sheet.quadTo(page.left(), page.top(), page.left() + s * 0.03, page.top());
    sheet.lineTo(page.right() - fold, page.top());
    sheet.lineTo(page.right(), page.top() + fold);
    sheet.lineTo(page.right(), page.bottom() - s * 0.03);
    sheet.quadTo(page.right(), page.bottom(), page.right() - s * 0.03, page.bottom());
    sheet.lineTo(page.left() + s * 0.03, page.bottom());
    sheet.quadTo(page.left(), page.bottom(), page.left(), page.bottom() - s * 0.03);
    sheet.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(sheet);
    QPainterPath corner;
    corner.moveTo(page.right() - fold, page.top());
    corner.lineTo(page.right() - fold, page.top() + fold);
    corner.lineTo(page.right(), page.top() + fold);
    corner.closeSubpath();
    p.setBrush(QColor(190, 210, 250));
    p.drawPath(corner);
    p.setPen(QPen(QColor(45, 108, 223), s * 0.045, Qt::SolidLine, Qt::RoundCap));
    const qreal x0 = page.left() + page.width() * 0.2;
    for (int i = 0; i < 3; ++i) {
        const qreal y = page.top() + page.height() * (0.44 + 0.16 * i);
        p.drawLine(QPointF(x0, y), QPointF(page.right() - page.width() * (i == 2 ? 0.42 : 0.2), y));
    }
    // The red tag of the source format, tucked at the lower left.
    const QRectF tag(box.left() + s * 0.14, box.top() + s * 0.22, s * 0.3, s * 0.17);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(226, 62, 54));
    p.drawRoundedRect(tag, s * 0.04, s * 0.04);
    if (s >= 40) {
        p.setPen(Qt::white);
        p.setFont(UiFont(tag.height() * 0.62, QFont::Bold));
        p.drawText(tag, Qt::AlignCenter, "PDF");
    }
    p.restore();
}

}  // namespace picturegen
