#pragma once

#include <QString>
#include <QWidget>

#include <array>

namespace lexaro {

// One soft-shadow window beside the main window: frameless, translucent,
// never active and transparent for the pointer. It paints its picture over
// its whole size; the picture's ends (its corners) keep their size and the
// middle is stretched. A missing picture leaves it fully transparent.
class ShadowWindow : public QWidget {
    Q_OBJECT
public:
    ShadowWindow(QWidget* mainWindow, const QString& picture, const QSize& canvas);

    const QString& picture() const { return picture_; }
    // Size the window is created with (the natural size of its picture).
    QSize canvas() const { return canvas_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString picture_;
    QSize canvas_;
};

class TopShadow : public ShadowWindow {
    Q_OBJECT
public:
    explicit TopShadow(QWidget* mainWindow) : ShadowWindow(mainWindow, "Res/Shadow/up.png", {834, 24}) {}
};
class BottomShadow : public ShadowWindow {
    Q_OBJECT
public:
    explicit BottomShadow(QWidget* mainWindow) : ShadowWindow(mainWindow, "Res/Shadow/down.png", {834, 24}) {}
};
class LeftShadow : public ShadowWindow {
    Q_OBJECT
public:
    explicit LeftShadow(QWidget* mainWindow) : ShadowWindow(mainWindow, "Res/Shadow/left.png", {24, 572}) {}
};
class RightShadow : public ShadowWindow {
    Q_OBJECT
public:
    explicit RightShadow(QWidget* mainWindow)
        : ShadowWindow(mainWindow, "Res/Shadow/right.png", {24, 572}) {}
};
class ShortTopShadow : public ShadowWindow {
    Q_OBJECT
public:
    explicit ShortTopShadow(QWidget* mainWindow)
        : ShadowWindow(mainWindow, "Res/Shadow/up_min.png", {585, 24}) {}
};
class ShortBottomShadow : public ShadowWindow {
    Q_OBJECT
public:
    explicit ShortBottomShadow(QWidget* mainWindow)
        : ShadowWindow(mainWindow, "Res/Shadow/down_min.png", {585, 24}) {}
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
    static bool supported();

    void setExpanded(bool expanded);
    bool expanded() const { return expanded_; }
    // Places the shadows around the main window's client rectangle.
    void place();
    void showAll();

    ShadowWindow* up() const { return up_; }
    ShadowWindow* down() const { return down_; }
    ShadowWindow* left() const { return left_; }
    ShadowWindow* right() const { return right_; }
    ShadowWindow* upMin() const { return upMin_; }
    ShadowWindow* downMin() const { return downMin_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool mainWindowShowing() const;

    QWidget* main_;
    ShadowWindow* up_;
    ShadowWindow* down_;
    ShadowWindow* left_;
    ShadowWindow* right_;
    ShadowWindow* upMin_;
    ShadowWindow* downMin_;
    bool expanded_ = true;
    bool enabled_;
};

}  // namespace lexaro
