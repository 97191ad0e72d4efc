#pragma once

#include <future>
#include <string>
#include <thread>

#include <QSize>
#include <QWidget>

#include "ZipLibrary.h"

class QLabel;

namespace lexaro {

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
    static constexpr int kListWidth = 529;
    static constexpr int kListHeight = 477;

    // appFolder: where libkelpra.so and the CMAP folder are, ending with '/'.
    explicit MainWindow(const std::string& appFolder, QWidget* parent = nullptr);
    ~MainWindow() override;

    // False when start-up could not finish (the zip library is missing).
    bool startedUp() const { return startedUp_; }

    void addFilesFromDialog();
    void addDroppedFiles(const QStringList& paths);
    void afterFilesAdded(int countBefore, bool fromDrop);
    void onRemove();
    void onCleanAll();
    void onListChanged();                                      // WM_LIST_CHANGED
    void onOpenInShell(const QString& path, bool showInFolder);  // WM_OPEN_IN_SHELL
    void layoutPanels();
    void toggleOptionPanel();
    void enableFileControls(bool enable);
    void showThumbnail(const QString& path, const QString& password);
    void bringToFront();

    std::string appFolder;
    QString uiFontFace;
    ZipLibrary zip;
    bool optionPanelShown = true;
    bool listEmpty = true;
    QSize expandedSize;
    QSize collapsedSize;

    QWidget* captionBar;  // a CaptionBar
    ShadowWindows* shadows;
    FileList* list;
    OptionsPanel* option;
    StatusBar* statusBar;
    EmptyListView* placeholder;
    ThumbnailRenderer* thumbnails;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setTextColour(const QColor& colour);

    std::thread languageThread_;
    std::shared_future<void> languageReady_;
    bool startedUp_ = false;
};

// The UI face: the first installed of the preferred faces, else the
// installed default sans-serif face.
QString chooseUiFontFace();

}  // namespace lexaro
