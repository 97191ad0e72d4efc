#include "EmptyListView.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QWindow>

#include "PictureButton.h"
#include "RenderManager.h"

namespace lexaro {

EmptyListView::EmptyListView(QWidget* parent) : QWidget(parent) {
    setObjectName("placeholder");
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    dragText_ = new QLabel("Drag files here to get started", this);
    orText_ = new QLabel("Or click here to", this);
    auto* addButton = new PictureButton(this);
    addButton->setObjectName("placeholderAddFiles");
    addButton->setText("Add files...");
    addButton->setBitmaps("Res/NoItemUI/AddFiles/normal_2.png", "Res/NoItemUI/AddFiles/hover_2.png",
                          "Res/NoItemUI/AddFiles/down_2.png");
    addButton->sizeToPicture();
    addFiles = addButton;
    for (QWidget* w : std::initializer_list<QWidget*>{dragText_, orText_}) {
        QFont f = w->font();
        f.setPointSize(11);
        w->setFont(f);
    }
    setTextColour(textColour_);
    connect(addFiles, &QAbstractButton::clicked, this, &EmptyListView::addFilesClicked);
}

void EmptyListView::setTextColour(const QColor& colour) {
    textColour_ = colour;
    for (QLabel* l : {dragText_, orText_}) {
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, colour);
        l->setPalette(pal);
    }
}

void EmptyListView::resizeEvent(QResizeEvent*) {
    const int cy = height() / 2;
    dragText_->adjustSize();
    dragText_->move((width() - dragText_->width()) / 2, cy + 20);
    orText_->adjustSize();
    const int lineWidth = orText_->width() + 4 + addFiles->width();
    const int left = (width() - lineWidth) / 2;
    const int lineTop = cy + 48;
    orText_->move(left, lineTop + (addFiles->height() - orText_->height()) / 2);
    addFiles->move(left + orText_->width() + 4, lineTop);
}

void EmptyListView::paintEvent(QPaintEvent*) {
    // The placeholder picture, centred and 55 pixels above the middle.
    QPainter p(this);
    RenderManager& cache = RenderManager::instance();
    SkinPicture* picture = cache.getImage("Res/NoItemUI/default_pdf.png");
    picture->draw(p, QPoint((width() - picture->width()) / 2, height() / 2 - 55 - picture->height() / 2));
    cache.releaseImage(picture);
}

void EmptyListView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && window()->windowHandle()) window()->windowHandle()->startSystemMove();
    QWidget::mousePressEvent(event);
}

}  // namespace lexaro
