#pragma once

#include <future>
#include <memory>
#include <string>
#include <thread>

#include <QSize>
#include <QWidget>

#include "docx/ZipLibrary.h"

class QLabel;
class QSettings;
class QScrollArea;

namespace lexaro {

class ResizeGrips;
class RowActions;

class FileList;
class OptionsPanel;
class StatusBar;
class EmptyListView;
class ThumbnailRenderer;
class CaptionBar;
class ShadowWindows;

// The main window: caption area, file list (or its placeholder), options
// panel and status bar. Its constructor is the program's start-up sequence.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCaptionHeight = 42;  // CaptionBar::kHeight
    static constexpr int kListWidth = 529;   // at the first start
    static constexpr int kListHeight = 541;  // OptionsPanel::kHeight
    static constexpr int kMinListWidth = 380;
    // List and panel; the panel scrolls below its own height. Small enough
    // that the whole window fits a 1366x768 screen at 2x (683x384).
    static constexpr int kMinBodyHeight = 240;

    // appFolder: where libkelpra.so and the CMAP folder are, ending with '/'.
    explicit MainWindow(const std::string& appFolder, QWidget* parent = nullptr);
    ~MainWindow() override;

    // False when start-up could not finish (the zip library is missing).
    bool startedUp() const { return startedUp_; }

    void addFilesFromDialog();
    void addDroppedFiles(const QStringList& paths);
    // Files named on the command line or handed over by a second start.
    void openFiles(const QStringList& paths);
    // Another copy handed over more files than one request takes.
    void noteOpenRequestCut(int taken);
    void afterFilesAdded(int countBefore);
    // The panel shows the current row, whatever made it current.
    void onCurrentRowChanged(int row);
    // A quit request from outside (the single-instance channel): closes as
    // the user's close does, without asking; false when a dialog is open.
    bool requestQuit();
    void onRemove();
    void onCleanAll();
    void onListChanged();                                      // WM_LIST_CHANGED
    void onOpenInShell(const QString& path, bool showInFolder);  // WM_OPEN_IN_SHELL
    void layoutPanels();
    void toggleOptionPanel();
    void toggleMaximised();
    void enableFileControls(bool enable);
    void showThumbnail(const QString& path, const QString& password);
    void bringToFront();

    std::string appFolder;
    QString uiFontFace;
    ZipLibrary zip;
    bool optionPanelShown = true;
    bool listEmpty = true;

    QWidget* captionBar;  // a CaptionBar
    ShadowWindows* shadows;
    FileList* list;
    OptionsPanel* option;
    QScrollArea* optionArea;  // holds the panel; scrolls when the window is short
    StatusBar* statusBar;
    EmptyListView* placeholder;
    RowActions* rowActions;  // the current row's icons as named buttons, for assistive tools
    ThumbnailRenderer* thumbnails;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setTextColour(const QColor& colour);
    void updateMinimumSize();
    void setUpKeyboard();
    void restoreSettings();
    void saveSettings() const;

    std::thread languageThread_;
    std::shared_future<void> languageReady_;
    bool startedUp_ = false;
    std::pair<int, int> collapsedFrom_{-1, -1};  // collapsed width, and the width before
    ResizeGrips* grips_ = nullptr;
};

// The UI face: the first installed of the preferred faces, else the
// installed default sans-serif face.
QString chooseUiFontFace();

// Gives the application (message boxes, prompts, file dialogs) the window's
// font, colours and button look.
void applySkinToApplication(const QFont& font);

// The user's settings: $XDG_CONFIG_HOME/Lexaro/Lexaro.conf.
std::unique_ptr<QSettings> openUserSettings();

}  // namespace lexaro
