#pragma once

#include <QMenu>
#include <QString>

class QProxyStyle;

namespace lexaro {

// Popup menu drawn from the four skin pictures of its folder:
// "menu_left_bg.png" (icon strip), "menu_right_bg.png" (text area),
// "menu_selected.png" (under the highlighted item) and "menu_separtor.png".
// Text items are 24 pixels high and as wide as their text plus 37 pixels;
// separators are 3 pixels high. Each item carries its command id.
class SkinMenu : public QMenu {
    Q_OBJECT
public:
    explicit SkinMenu(const QString& skinFolder, QWidget* parent = nullptr);
    ~SkinMenu() override;

    QAction* appendItem(int id, const QString& text, const QString& iconPath);
    QAction* appendSeparator();

    // Shows the menu at the point and returns the chosen command id, 0 when
    // nothing was chosen.
    int track(const QPoint& globalPos);

    static int idOf(const QAction* action);
    const QString& skinFolder() const { return skinFolder_; }

private:
    QString skinFolder_;
    QProxyStyle* style_;
};

}  // namespace lexaro
