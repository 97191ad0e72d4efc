#pragma once

#include <QAbstractButton>
#include <QString>

namespace lexaro {

// Picture button with one picture per state: normal, hover (pointer over
// it), down (pressed, or checked when it acts as a check button) and
// disable. Transparent pixels show the parent panel beneath.
class PictureButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PictureButton(QWidget* parent = nullptr);

    // Paths relative to the application folder; an empty disable path draws
    // the normal picture faded.
    void setBitmaps(const QString& normal, const QString& hover, const QString& down,
                    const QString& disable = QString());
    // The four state files "normal.png", "hover.png", "down.png" and
    // "disable.png" of one folder under the application folder.
    void setBitmapFolder(const QString& folder, bool withDisable = true);
    // One picture for every enabled state (for example a cancel look).
    void setSinglePicture(const QString& picture, const QString& disable = QString());

    void setCheckBox(bool checkBox) { setCheckable(checkBox); }
    // Resizes the button to its normal picture (unchanged when it is missing).
    void sizeToPicture();

    bool isHovered() const { return hovered_; }
    // The picture path the current state draws.
    QString currentPicture() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QString normal_, hover_, down_, disable_;
    bool hovered_ = false;
    bool keyboardFocus_ = false;
};

}  // namespace lexaro
