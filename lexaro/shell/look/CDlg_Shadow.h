#pragma once

#include <QString>
#include <QWidget>

#include <array>

namespace lexaro {

// One soft-shadow window beside the main window: frameless, translucent,
// never active and transparent for the pointer. It paints its picture over
// its whole size; the picture's ends (its corners) keep their size and the
// middle is stretched. A missing picture leaves it fully transparent.
class CDlg_ShadowBase : public QWidget {
    Q_OBJECT
public:
    CDlg_ShadowBase(QWidget* mainWindow, const QString& picture, const QSize& canvas);

    const QString& Picture() const { return picture_; }
    // Size the window is created with (the natural size of its picture).
    QSize Canvas() const { return canvas_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString picture_;
    QSize canvas_;
};

class CDlg_ShadowUp : public CDlg_ShadowBase {
    Q_OBJECT
public:
    explicit CDlg_ShadowUp(QWidget* mainWindow) : CDlg_ShadowBase(mainWindow, "Res/Shadow/up.png", {834, 24}) {}
};
class CDlg_ShadowDown : public CDlg_ShadowBase {
    Q_OBJECT
public:
    explicit CDlg_ShadowDown(QWidget* mainWindow) : CDlg_ShadowBase(mainWindow, "Res/Shadow/down.png", {834, 24}) {}
};
class CDlg_ShadowLeft : public CDlg_ShadowBase {
    Q_OBJECT
public:
    explicit CDlg_ShadowLeft(QWidget* mainWindow) : CDlg_ShadowBase(mainWindow, "Res/Shadow/left.png", {24, 572}) {}
};
class CDlg_ShadowRight : public CDlg_ShadowBase {
    Q_OBJECT
public:
    explicit CDlg_ShadowRight(QWidget* mainWindow)
        : CDlg_ShadowBase(mainWindow, "Res/Shadow/right.png", {24, 572}) {}
};
class CDlg_Shadowup_min : public CDlg_ShadowBase {
    Q_OBJECT
public:
    explicit CDlg_Shadowup_min(QWidget* mainWindow)
        : CDlg_ShadowBase(mainWindow, "Res/Shadow/up_min.png", {585, 24}) {}
};
class CDlg_ShadowDown_min : public CDlg_ShadowBase {
    Q_OBJECT
public:
    explicit CDlg_ShadowDown_min(QWidget* mainWindow)
        : CDlg_ShadowBase(mainWindow, "Res/Shadow/down_min.png", {585, 24}) {}
};

// The six shadows of one main window. They follow every move and resize of
// the window, hide while it is hidden or minimised, and use the long top and
// bottom pair while the options panel is shown, the short pair otherwise.
class ShadowWindows : public QObject {
    Q_OBJECT
public:
    explicit ShadowWindows(QWidget* mainWindow);
    ~ShadowWindows() override;

    // Whether the desktop can show them: an X11 desktop with a compositor
    // (without one, translucent windows come out black), or the offscreen
    // platform. Wayland does not let a program place its windows, so there
    // the desktop's own decoration is left to do it.
    static bool Supported();

    void SetExpanded(bool expanded);
    bool Expanded() const { return expanded_; }
    // Places the shadows around the main window's client rectangle.
    void Place();
    void ShowAll();

    CDlg_ShadowBase* Up() const { return up_; }
    CDlg_ShadowBase* Down() const { return down_; }
    CDlg_ShadowBase* Left() const { return left_; }
    CDlg_ShadowBase* Right() const { return right_; }
    CDlg_ShadowBase* UpMin() const { return upMin_; }
    CDlg_ShadowBase* DownMin() const { return downMin_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool MainWindowShowing() const;

    QWidget* main_;
    CDlg_ShadowBase* up_;
    CDlg_ShadowBase* down_;
    CDlg_ShadowBase* left_;
    CDlg_ShadowBase* right_;
    CDlg_ShadowBase* upMin_;
    CDlg_ShadowBase* downMin_;
    bool expanded_ = true;
    bool enabled_;
};

}  // namespace lexaro
