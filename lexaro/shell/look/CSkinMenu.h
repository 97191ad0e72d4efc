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
class CSkinMenu : public QMenu {
    Q_OBJECT
public:
    explicit CSkinMenu(const QString& skinFolder, QWidget* parent = nullptr);
    ~CSkinMenu() override;

    QAction* AppendItem(int id, const QString& text, const QString& iconPath);
    QAction* AppendSeparator();

    // Shows the menu at the point and returns the chosen command id, 0 when
    // nothing was chosen.
    int Track(const QPoint& globalPos);

    static int IdOf(const QAction* action);
    const QString& SkinFolder() const { return skinFolder_; }

private:
    QString skinFolder_;
    QProxyStyle* style_;
};

}  // namespace lexaro
