#include "AboutBox.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "LookSettings.h"
#include "RenderManager.h"
#include "SkinPalette.h"

namespace lexaro {

namespace {

constexpr int kWidth = 440;
constexpr int kHeight = 236;
const QRect kBrandRect(43, 28, 50, 50);

QLabel* makeLine(QWidget* parent, const QString& text, int id, const QColor& colour, qreal pointSize,
                 QFont::Weight weight = QFont::Normal) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::number(id));
    QFont font = label->font();
    font.setPointSizeF(pointSize);
    font.setWeight(weight);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

}  // namespace

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName("AboutBox");
    setWindowTitle("About");
    setModal(true);
    setFixedSize(kWidth, kHeight);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    const int textLeft = kBrandRect.right() + 22;
    name_ = makeLine(this, kProductName, IDC_NAME, QColor(24, 28, 36), 17, QFont::DemiBold);
    name_->move(textLeft, kBrandRect.top() - 4);
    name_->adjustSize();
    version_ = makeLine(this, QString("Version ") + kProductVersion, IDC_VERSION, skin::kSecondaryText, 10);
    version_->move(textLeft, name_->geometry().bottom() + 4);
    version_->adjustSize();

    auto* tagline = makeLine(this, "PDF to Word, faithfully laid out.", 0, QColor(70, 76, 88), 10);
    tagline->setObjectName("tagline");
    tagline->move(textLeft, version_->geometry().bottom() + 14);
    tagline->adjustSize();

    notice_ = makeLine(this, QString::fromUtf8("Copyright \u00A9 2015\u20132026 Velmora Software. All rights reserved."),
                       IDC_NOTICE, skin::kSecondaryText, 8.5);
    notice_->move(kBrandRect.left(), kHeight - 86);
    notice_->setFixedWidth(kWidth - 2 * kBrandRect.left());
    notice_->setWordWrap(true);
    notice_->adjustSize();

    ok_ = new QPushButton("OK", this);
    ok_->setObjectName(QString::number(IDC_OK));
    ok_->setDefault(true);
    ok_->setAutoDefault(true);
    ok_->setCursor(Qt::PointingHandCursor);
    ok_->setFixedSize(96, 30);
    ok_->move(kWidth - ok_->width() - 24, kHeight - ok_->height() - 18);
    ok_->setStyleSheet(
        "QPushButton { background: rgb(45,108,223); color: white; border: none; border-radius: 6px;"
        " font-weight: 600; }"
        "QPushButton:hover { background: rgb(63,127,240); }"
        "QPushButton:pressed { background: rgb(36,89,189); }"
        "QPushButton:focus { outline: none; }");
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
}

void AboutBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // A quiet footer band behind the notice and the button.
    const QRect footer(0, kHeight - 66, kWidth, 66);
    painter.fillRect(footer, QColor(247, 248, 250));
    painter.setPen(skin::kBorder);
    painter.drawLine(footer.topLeft(), footer.topRight());
    RenderManager& cache = RenderManager::instance();
    SkinPicture* brand = cache.getImage("Res/About/tarkel.png");
    brand->draw(painter, kBrandRect);
    cache.releaseImage(brand);
}

void AboutBox::keyPressEvent(QKeyEvent* event) {
    QDialog::keyPressEvent(event);  // Escape closes, as in every dialog
}

}  // namespace lexaro
