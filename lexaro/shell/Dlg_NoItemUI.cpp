#include "Dlg_NoItemUI.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QWindow>

#include "CShadeButtonST.h"
#include "RenderManager.h"

namespace lexaro {

CDlg_NoItemUI::CDlg_NoItemUI(QWidget* parent) : QWidget(parent) {
    setObjectName("placeholder");
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    dragText_ = new QLabel("Drag files here to get started", this);
    orText_ = new QLabel("Or click here to", this);
    auto* addButton = new CShadeButtonST(this);
    addButton->setObjectName("placeholderAddFiles");
    addButton->setText("Add files...");
    addButton->SetBitmaps("Res/NoItemUI/AddFiles/normal_2.png", "Res/NoItemUI/AddFiles/hover_2.png",
                          "Res/NoItemUI/AddFiles/down_2.png");
    addButton->SizeToPicture();
    addFiles = addButton;
    for (QWidget* w : std::initializer_list<QWidget*>{dragText_, orText_}) {
        QFont f = w->font();
        f.setPointSize(11);
        w->setFont(f);
    }
    SetTextColour(textColour_);
    connect(addFiles, &QAbstractButton::clicked, this, &CDlg_NoItemUI::addFilesClicked);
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
    const int lineWidth = orText_->width() + 4 + addFiles->width();
    const int left = (width() - lineWidth) / 2;
    const int lineTop = cy + 48;
    orText_->move(left, lineTop + (addFiles->height() - orText_->height()) / 2);
    addFiles->move(left + orText_->width() + 4, lineTop);
}

void CDlg_NoItemUI::paintEvent(QPaintEvent*) {
    // The placeholder picture, centred and 55 pixels above the middle.
    QPainter p(this);
    RenderManager& cache = RenderManager::Instance();
    CImageEx* picture = cache.GetImage("Res/NoItemUI/default_pdf.png");
    picture->Draw(p, QPoint((width() - picture->Width()) / 2, height() / 2 - 55 - picture->Height() / 2));
    cache.ReleaseImage(picture);
}

void CDlg_NoItemUI::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && window()->windowHandle()) window()->windowHandle()->startSystemMove();
    QWidget::mousePressEvent(event);
}

}  // namespace lexaro
