#include "CSkinComboBox.h"

#include <QAbstractItemView>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

#include "RenderManager.h"
#include "SkinPalette.h"

namespace lexaro {

namespace {

QString WithSlash(const QString& folder) {
    return folder.endsWith('/') ? folder : folder + '/';
}

void DrawPicture(QPainter& painter, const QString& path, const QRect& target, int nineSlice = 0) {
    RenderManager& cache = RenderManager::Instance();
    CImageEx* picture = cache.GetImage(path);
    if (nineSlice > 0)
        picture->DrawNineSlice(painter, target, nineSlice);
    else
        picture->Draw(painter, target);
    cache.ReleaseImage(picture);
}

QSize PictureSize(const QString& path) {
    RenderManager& cache = RenderManager::Instance();
    CImageEx* picture = cache.GetImage(path);
    const QSize size = picture->Size();
    cache.ReleaseImage(picture);
    return size;
}

const int kIconRole = Qt::UserRole + 41;

}  // namespace

CSkinComboBox_ListBox::CSkinComboBox_ListBox(const QString& skinFolder, QObject* parent)
    : QStyledItemDelegate(parent) {
    selected_ = RenderManager::Instance().GetImage(WithSlash(skinFolder) + "listitem_select.png");
}

CSkinComboBox_ListBox::~CSkinComboBox_ListBox() {
    RenderManager::Instance().ReleaseImage(selected_);
}

QSize CSkinComboBox_ListBox::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    return {QStyledItemDelegate::sizeHint(option, index).width() + 28, itemHeight_};
}

void CSkinComboBox_ListBox::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    painter->save();
    const bool selected = option.state & (QStyle::State_Selected | QStyle::State_MouseOver);
    QColor textColour = skin::kPrimaryText;
    if (selected) {
        if (selected_->IsNull()) {
            painter->fillRect(option.rect, skin::kComboSelectFill);
            textColour = Qt::white;
        } else {
            selected_->DrawNineSlice(*painter, option.rect, 3);
        }
    } else {
        painter->fillRect(option.rect, Qt::white);
    }
    int x = option.rect.left() + 6;
    const QString iconPath = index.data(kIconRole).toString();
    if (!iconPath.isEmpty()) {
        const int side = qMin(16, option.rect.height() - 2);
        DrawPicture(*painter, iconPath, QRect(x, option.rect.top() + (option.rect.height() - side) / 2, side, side));
        x += side + 6;
    }
    painter->setPen(textColour);
    const QRect textRect(x, option.rect.top(), option.rect.right() - x - 4, option.rect.height());
    const QString text = option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                       textRect.width());
    painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
    painter->restore();
}

CSkinComboBox::CSkinComboBox(QWidget* parent, const QString& skinFolder)
    : QComboBox(parent), folder_(WithSlash(skinFolder)), listBox_(new CSkinComboBox_ListBox(folder_, this)) {
    setItemDelegate(listBox_);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    view()->setMouseTracking(true);
    view()->setStyleSheet("QAbstractItemView { border: 1px solid rgb(216,220,224); background: white;"
                          " outline: 0; }");
}

CSkinComboBox::~CSkinComboBox() = default;

void CSkinComboBox::SetItemHeight(int height) {
    listBox_->SetItemHeight(height);
}

void CSkinComboBox::AddSkinItem(const QString& text, const QString& iconPath, const QVariant& data) {
    addItem(text, data);
    setItemData(count() - 1, iconPath, kIconRole);
}

QString CSkinComboBox::CurrentFramePicture() const {
    if (pressed_ || popupShown_) return folder_ + "frameBorderEffect_mouseDownDraw.png";
    return folder_ + "frameBorderEffect_normalDraw.png";
}

QString CSkinComboBox::CurrentButtonPicture() const {
    if (!isEnabled()) return folder_ + "inputbtn_disable.png";
    if (pressed_ || popupShown_) return folder_ + "inputbtn_down.png";
    if (hovered_) return folder_ + "inputbtn_highlight.png";
    return folder_ + "inputbtn_normal.png";
}

QSize CSkinComboBox::sizeHint() const {
    const QSize frame = PictureSize(folder_ + "frameBorderEffect_normalDraw.png");
    return frame.isEmpty() ? QSize(200, 26) : frame;
}

QSize CSkinComboBox::minimumSizeHint() const {
    return {60, sizeHint().height()};
}

void CSkinComboBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setOpacity(isEnabled() ? 1.0 : 0.6);
    DrawPicture(painter, CurrentFramePicture(), rect(), 4);
    painter.setOpacity(1.0);

    const QSize buttonSize = PictureSize(CurrentButtonPicture());
    const QSize button = buttonSize.isEmpty() ? QSize(height() - 4, height() - 4) : buttonSize;
    const QRect buttonRect(width() - button.width() - 1, (height() - button.height()) / 2, button.width(),
                           button.height());
    DrawPicture(painter, CurrentButtonPicture(), buttonRect);

    int x = 8;
    const QString iconPath = currentIndex() >= 0 ? itemData(currentIndex(), kIconRole).toString() : QString();
    if (!iconPath.isEmpty()) {
        DrawPicture(painter, iconPath, QRect(x, (height() - 16) / 2, 16, 16));
        x += 22;
    }
    painter.setPen(isEnabled() ? skin::kPrimaryText : skin::kSecondaryText);
    const QRect textRect(x, 0, buttonRect.left() - x - 4, height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     fontMetrics().elidedText(currentText(), Qt::ElideRight, textRect.width()));
}

void CSkinComboBox::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QComboBox::enterEvent(event);
}

void CSkinComboBox::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QComboBox::leaveEvent(event);
}

void CSkinComboBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pressed_ = true;
    update();
    QComboBox::mousePressEvent(event);
}

void CSkinComboBox::mouseReleaseEvent(QMouseEvent* event) {
    pressed_ = false;
    update();
    QComboBox::mouseReleaseEvent(event);
}

void CSkinComboBox::showPopup() {
    popupShown_ = true;
    update();
    QComboBox::showPopup();
}

void CSkinComboBox::hidePopup() {
    QComboBox::hidePopup();
    popupShown_ = false;
    pressed_ = false;
    update();
}

}  // namespace lexaro
