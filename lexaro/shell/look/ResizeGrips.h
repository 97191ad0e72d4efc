#pragma once

#include <QWidget>

namespace lexaro {

// Thin invisible strips along the edges and corners of a frameless window:
// they show the resize cursors, and a press hands the resize to the window
// manager (a system resize), as a framed window's border does. Hidden while
// the window is maximised or full screen.
class ResizeGrips : public QObject {
    Q_OBJECT
public:
    static constexpr int kThickness = 6;  // pixels of each edge that resize
    static constexpr int kCorner = 14;    // length of each corner grip along its edges

    explicit ResizeGrips(QWidget* window);

    // Places the grips along the window's edges and above its children; call
    // after the window's layout.
    void place();
    // The grip widgets, for tests: left, right, top, bottom, then the four
    // corners (top-left, top-right, bottom-left, bottom-right).
    const QList<QWidget*>& grips() const { return grips_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    QList<QWidget*> grips_;
};

}  // namespace lexaro
