#pragma once

#include <QPoint>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

#include "LookSettings.h"

class QLabel;

namespace lexaro {

class PictureButton;
class SkinMenu;

// The main window's caption bar: icon, product name, options, minimise and
// close buttons. Pressing on its background or the name moves the main
// window; the options button opens the application menu.
class CaptionBar : public QWidget {
    Q_OBJECT
public:
    enum Command {
        ID_USER_MANUAL = 32779,
        ID_TECHNICAL_SUPPORT = 32785,
        ID_CHECK_FOR_UPDATE = 32784,
        ID_VISIT_PRODUCT_PAGE = 32787,
        ID_FOLLOW_US = 32786,
        ID_ABOUT = 32778,
        ID_QUIT = 32788,
    };
    enum ControlId { IDC_NAME = 1018, IDC_OPTION = 1111, IDC_MIN = 1003, IDC_MAX = 1004, IDC_CLOSE = 1000 };
    static constexpr int kHeight = 42;

    explicit CaptionBar(QWidget* mainWindow);
    ~CaptionBar() override;

    // The application menu, built anew on each call.
    std::unique_ptr<SkinMenu> buildAppMenu();
    // The options button's handler: shows the menu below the button.
    void showOptionsMenu();
    // Runs one menu command; unknown ids do nothing.
    void onCommand(int id);

    void onUserManual();
    void onTechnicalSupport();
    void onCheckForUpdate();
    void onVisitProductPage();
    void onFollowUs();
    void onAbout();
    void onQuit();

    // Path of the user manual below the application folder.
    static QString manualPath();

    PictureButton* optionButton() const { return option_; }
    PictureButton* minButton() const { return min_; }
    PictureButton* maxButton() const { return max_; }
    // The maximise button shows restore while the window is maximised.
    void setMaximised(bool maximised);
    PictureButton* closeButton() const { return close_; }
    QLabel* nameLabel() const { return name_; }
    const LinkSettings& links() const { return links_; }
    void setLinks(const LinkSettings& links) { links_ = links; }

    // Where links and files are handed to the desktop; replaceable so that
    // tests see the address instead of starting a browser.
    using UrlOpener = std::function<void(const QUrl&)>;
    static void setUrlOpener(UrlOpener opener);

    // The folder "Check For Update" looks at (the application folder when empty).
    void setUpdateFolder(const QString& folder) { updateFolder_ = folder; }

signals:
    // A double click on the bar: maximise or restore the window.
    void maximiseToggleRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void layoutButtons();
    void openUrl(const QUrl& url);

    QLabel* name_;
    PictureButton* option_;
    PictureButton* min_;
    PictureButton* max_;
    PictureButton* close_;
    LinkSettings links_;
    bool pressed_ = false;
    bool dragging_ = false;
    QPoint pressPos_;
    QPoint dragOffset_;
    QString updateFolder_;
};

}  // namespace lexaro
