#pragma once

#include <QComboBox>
#include <QStyledItemDelegate>

namespace lexaro {

class SkinPicture;

// Entries of the open list: icon and single-line text, vertically centred;
// the selected entry lies on "listitem_select.png".
class SkinComboItemPainter : public QStyledItemDelegate {
    Q_OBJECT
public:
    SkinComboItemPainter(const QString& skinFolder, QObject* parent);
    ~SkinComboItemPainter() override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setItemHeight(int height) { itemHeight_ = height; }

private:
    SkinPicture* selected_ = nullptr;
    int itemHeight_ = 19;
};

// Drop-down list drawn from the pictures of its folder (Res/Option/ComboBox):
// the frame of its state and the drop-down button of its state.
class SkinComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit SkinComboBox(QWidget* parent = nullptr, const QString& skinFolder = "Res/Option/ComboBox/");
    ~SkinComboBox() override;

    void setItemHeight(int height);
    // Appends an entry with an icon picture (relative to the application
    // folder). shortText, when given, is what the closed box shows; the list
    // and the tool tip show the full text.
    void addSkinItem(const QString& text, const QString& iconPath, const QVariant& data = QVariant(),
                     const QString& shortText = QString());
    // The text the closed box shows for the current entry, and where.
    QString shownText() const;
    QRect shownTextRect() const;

    // The frame and button pictures the closed face draws now.
    QString currentFramePicture() const;
    QString currentButtonPicture() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showPopup() override;
    void hidePopup() override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QRect dropButtonRect() const;

    QString folder_;
    SkinComboItemPainter* listBox_;
    bool hovered_ = false;
    bool pressed_ = false;
    bool popupShown_ = false;
    bool keyboardFocus_ = false;  // the focus came by the keyboard: the ring shows
};

}  // namespace lexaro
