#include "Dlg_NoItemUI.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QWindow>

namespace lexaro {

CDlg_NoItemUI::CDlg_NoItemUI(QWidget* parent) : QWidget(parent) {
    setObjectName("placeholder");
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    dragText_ = new QLabel("Drag files here to get started", this);
    orText_ = new QLabel("Or click here to", this);
    addFiles = new QPushButton("Add files...", this);
    addFiles->setObjectName("placeholderAddFiles");
    addFiles->setFlat(true);
    addFiles->setCursor(Qt::PointingHandCursor);
    for (QWidget* w : std::initializer_list<QWidget*>{dragText_, orText_, addFiles}) {
        QFont f = w->font();
        f.setPointSize(11);
        w->setFont(f);
    }
    addFiles->setStyleSheet("QPushButton { color: rgb(33,118,214); border: none; text-decoration: underline; }");
    SetTextColour(textColour_);
    connect(addFiles, &QPushButton::clicked, this, &CDlg_NoItemUI::addFilesClicked);
}

void CDlg_NoItemUI::SetTextColour(const QColor& colour) {
    textColour_ = colour;
    for (QLabel* l : {dragText_, orText_}) {
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, colour);
        l->setPalette(pal);
    }
}

void CDlg_NoItemUI::resizeEvent(QResizeEvent*) {
    const int cy = height() / 2;
    dragText_->adjustSize();
    dragText_->move((width() - dragText_->width()) / 2, cy + 20);
    orText_->adjustSize();
    addFiles->adjustSize();
    const int lineWidth = orText_->width() + 4 + addFiles->width();
    const int left = (width() - lineWidth) / 2;
    const int lineTop = cy + 48;
    orText_->move(left, lineTop + (addFiles->height() - orText_->height()) / 2);
    addFiles->move(left + orText_->width() + 4, lineTop);
}

void CDlg_NoItemUI::paintEvent(QPaintEvent*) {
    // A plain document picture, centred and 55 pixels above the middle.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF page(width() / 2.0 - 30, height() / 2.0 - 55 - 40, 60, 80);
    QPainterPath outline;
    outline.moveTo(page.topLeft());
    outline.lineTo(page.right() - 16, page.top());
    outline.lineTo(page.right(), page.top() + 16);
    outline.lineTo(page.bottomRight());
    outline.lineTo(page.bottomLeft());
    outline.closeSubpath();
    p.fillPath(outline, QColor(250, 250, 250));
    p.setPen(QPen(QColor(200, 200, 200), 2));
    p.drawPath(outline);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(214, 56, 48));
    const QRectF badge(page.left() + 8, page.bottom() - 30, 44, 20);
    p.drawRoundedRect(badge, 3, 3);
    p.setPen(Qt::white);
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(12);
    p.setFont(f);
    p.drawText(badge, Qt::AlignCenter, "PDF");
}

void CDlg_NoItemUI::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && window()->windowHandle()) window()->windowHandle()->startSystemMove();
    QWidget::mousePressEvent(event);
}

}  // namespace lexaro
