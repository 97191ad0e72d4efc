#include "SkinComboBox.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QFocusEvent>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>

#include "RenderManager.h"
#include "SkinPalette.h"

namespace lexaro {

namespace {

QString withSlash(const QString& folder) {
    return folder.endsWith('/') ? folder : folder + '/';
}

void drawPicture(QPainter& painter, const QString& path, const QRect& target, int nineSlice = 0) {
    RenderManager& cache = RenderManager::instance();
    SkinPicture* picture = cache.getImage(path);
    if (nineSlice > 0)
        picture->drawNineSlice(painter, target, nineSlice);
    else
        picture->draw(painter, target);
    cache.releaseImage(picture);
}

QSize pictureSize(const QString& path) {
    RenderManager& cache = RenderManager::instance();
    SkinPicture* picture = cache.getImage(path);
    const QSize size = picture->size();
    cache.releaseImage(picture);
    return size;
}

const int kIconRole = Qt::UserRole + 41;
const int kShortTextRole = Qt::UserRole + 42;

// Named by its label ("Output format"), its value the entry shown: Qt's own
// interface names a combo box after its current text on Linux.
class SkinComboAccessible : public QAccessibleWidget {
public:
    explicit SkinComboAccessible(QWidget* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return box()->accessibleName().isEmpty() ? box()->currentText() : box()->accessibleName();
        if (t == QAccessible::Value) return box()->currentText();
        return QAccessibleWidget::text(t);
    }
    // The list of entries, as assistive tools expect under a combo box.
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child->object() == box()->view() ? 0 : -1;
    }
    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& name) override {
        if (name == showMenuAction() || name == pressAction()) box()->showPopup();
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

QAccessibleInterface* skinComboAccessible(const QString& key, QObject* object) {
    if (key == QLatin1String(SkinComboBox::staticMetaObject.className()) && object && object->isWidgetType())
        return new SkinComboAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

}  // namespace

SkinComboItemPainter::SkinComboItemPainter(const QString& skinFolder, QObject* parent)
    : QStyledItemDelegate(parent) {
    selected_ = RenderManager::instance().getImage(withSlash(skinFolder) + "listitem_select.png");
}

SkinComboItemPainter::~SkinComboItemPainter() {
    RenderManager::instance().releaseImage(selected_);
}

QSize SkinComboItemPainter::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    return {QStyledItemDelegate::sizeHint(option, index).width() + 28, itemHeight_};
}

void SkinComboItemPainter::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    painter->save();
    const bool selected = option.state & (QStyle::State_Selected | QStyle::State_MouseOver);
    QColor textColour = skin::kPrimaryText;
    if (selected) {
        if (selected_->isNull()) {
            painter->fillRect(option.rect, skin::kComboSelectFill);
            textColour = Qt::white;
        } else {
            selected_->drawNineSlice(*painter, option.rect, 3);
        }
    } else {
        painter->fillRect(option.rect, Qt::white);
    }
    int x = option.rect.left() + 6;
    const QString iconPath = index.data(kIconRole).toString();
    if (!iconPath.isEmpty()) {
        const int side = qMin(16, option.rect.height() - 2);
        drawPicture(*painter, iconPath, QRect(x, option.rect.top() + (option.rect.height() - side) / 2, side, side));
        x += side + 6;
    }
    painter->setPen(textColour);
    const QRect textRect(x, option.rect.top(), option.rect.right() - x - 4, option.rect.height());
    const QString text = option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                       textRect.width());
    painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
    painter->restore();
}

SkinComboBox::SkinComboBox(QWidget* parent, const QString& skinFolder)
    : QComboBox(parent), folder_(withSlash(skinFolder)), listBox_(new SkinComboItemPainter(folder_, this)) {
    static const bool accessibleSet = (QAccessible::installFactory(skinComboAccessible), true);
    (void)accessibleSet;
    // Reached by Tab and by a click, as every box of a form.
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        setToolTip(currentText());
        update();
    });
    setItemDelegate(listBox_);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    view()->setMouseTracking(true);
    view()->setStyleSheet("QAbstractItemView { border: 1px solid rgb(216,220,224); background: white;"
                          " outline: 0; }");
}

SkinComboBox::~SkinComboBox() = default;

void SkinComboBox::setItemHeight(int height) {
    listBox_->setItemHeight(height);
}

void SkinComboBox::addSkinItem(const QString& text, const QString& iconPath, const QVariant& data,
                               const QString& shortText) {
    addItem(text, data);
    setItemData(count() - 1, iconPath, kIconRole);
    setItemData(count() - 1, shortText, kShortTextRole);
    setItemData(count() - 1, text, Qt::ToolTipRole);
    if (count() == 1) setToolTip(text);
}

QString SkinComboBox::shownText() const {
    if (currentIndex() < 0) return QString();
    const QString shortText = itemData(currentIndex(), kShortTextRole).toString();
    return shortText.isEmpty() ? currentText() : shortText;
}

QString SkinComboBox::currentFramePicture() const {
    if (pressed_ || popupShown_) return folder_ + "frameBorderEffect_mouseDownDraw.png";
    return folder_ + "frameBorderEffect_normalDraw.png";
}

QString SkinComboBox::currentButtonPicture() const {
    if (!isEnabled()) return folder_ + "inputbtn_disable.png";
    if (pressed_ || popupShown_) return folder_ + "inputbtn_down.png";
    if (hovered_) return folder_ + "inputbtn_highlight.png";
    return folder_ + "inputbtn_normal.png";
}

QSize SkinComboBox::sizeHint() const {
    const QSize frame = pictureSize(folder_ + "frameBorderEffect_normalDraw.png");
    return frame.isEmpty() ? QSize(200, 26) : frame;
}

QSize SkinComboBox::minimumSizeHint() const {
    return {60, sizeHint().height()};
}

QRect SkinComboBox::dropButtonRect() const {
    const QSize buttonSize = pictureSize(currentButtonPicture());
    const QSize button = buttonSize.isEmpty() ? QSize(height() - 4, height() - 4) : buttonSize;
    return {width() - button.width() - 1, (height() - button.height()) / 2, button.width(), button.height()};
}

QRect SkinComboBox::shownTextRect() const {
    const bool icon = currentIndex() >= 0 && !itemData(currentIndex(), kIconRole).toString().isEmpty();
    const int x = icon ? 30 : 8;
    return {x, 0, dropButtonRect().left() - x - 4, height()};
}

void SkinComboBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setOpacity(isEnabled() ? 1.0 : 0.6);
    drawPicture(painter, currentFramePicture(), rect(), 4);
    painter.setOpacity(1.0);

    const QRect buttonRect = dropButtonRect();
    drawPicture(painter, currentButtonPicture(), buttonRect);

    const QString iconPath = currentIndex() >= 0 ? itemData(currentIndex(), kIconRole).toString() : QString();
    if (!iconPath.isEmpty()) drawPicture(painter, iconPath, QRect(8, (height() - 16) / 2, 16, 16));
    painter.setPen(isEnabled() ? skin::kPrimaryText : skin::kSecondaryText);
    const QRect textRect = shownTextRect();
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     fontMetrics().elidedText(shownText(), Qt::ElideRight, textRect.width()));
    if (hasFocus() && keyboardFocus_) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(skin::kAccent, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 5, 5);
    }
}

// The ring shows where the keyboard is, as on the picture buttons.
void SkinComboBox::focusInEvent(QFocusEvent* event) {
    keyboardFocus_ = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
                     event->reason() == Qt::ShortcutFocusReason;
    update();
    QComboBox::focusInEvent(event);
}

void SkinComboBox::focusOutEvent(QFocusEvent* event) {
    update();
    QComboBox::focusOutEvent(event);
}

void SkinComboBox::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    update();
    QComboBox::enterEvent(event);
}

void SkinComboBox::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QComboBox::leaveEvent(event);
}

void SkinComboBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pressed_ = true;
    update();
    QComboBox::mousePressEvent(event);
}

void SkinComboBox::mouseReleaseEvent(QMouseEvent* event) {
    pressed_ = false;
    update();
    QComboBox::mouseReleaseEvent(event);
}

void SkinComboBox::showPopup() {
    popupShown_ = true;
    update();
    QComboBox::showPopup();
}

void SkinComboBox::hidePopup() {
    QComboBox::hidePopup();
    popupShown_ = false;
    pressed_ = false;
    update();
}

}  // namespace lexaro
