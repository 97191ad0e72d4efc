#pragma once

#include <future>
#include <string>
#include <thread>

#include <QSize>
#include <QWidget>

#include "docx/ZipLibrary.h"

class QLabel;

namespace lexaro {

class CSkinListCtrl;
class CDlg_Option;
class CDlg_StatusBar;
class CDlg_NoItemUI;
class CThumbnailRenderer;
class CDlg_Caption;
class ShadowWindows;

// The main window: caption area, file list (or its placeholder), options
// panel and status bar. Its constructor is the program's start-up sequence.
class CDlg_Main : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCaptionHeight = 42;  // CDlg_Caption::kHeight
    static constexpr int kListWidth = 529;
    static constexpr int kListHeight = 477;

    // appFolder: where libkelpra.so and the CMAP folder are, ending with '/'.
    explicit CDlg_Main(const std::string& appFolder, QWidget* parent = nullptr);
    ~CDlg_Main() override;

    // False when start-up could not finish (the zip library is missing).
    bool startedUp() const { return startedUp_; }

    void AddFilesFromDialog();
    void AddDroppedFiles(const QStringList& paths);
    void AfterFilesAdded(int countBefore, bool fromDrop);
    void OnRemove();
    void OnCleanAll();
    void OnListChanged();                                      // WM_LIST_CHANGED
    void OnOpenInShell(const QString& path, bool showInFolder);  // WM_OPEN_IN_SHELL
    void LayoutPanels();
    void ToggleOptionPanel();
    void EnableFileControls(bool enable);
    void ShowThumbnail(const QString& path, const QString& password);
    void BringToFront();

    std::string appFolder;
    QString uiFontFace;
    ZipLibrary zip;
    bool optionPanelShown = true;
    bool listEmpty = true;
    QSize expandedSize;
    QSize collapsedSize;

    QWidget* captionBar;  // a CDlg_Caption
    ShadowWindows* shadows;
    CSkinListCtrl* list;
    CDlg_Option* option;
    CDlg_StatusBar* statusBar;
    CDlg_NoItemUI* placeholder;
    CThumbnailRenderer* thumbnails;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void SetTextColour(const QColor& colour);

    std::thread languageThread_;
    std::shared_future<void> languageReady_;
    bool startedUp_ = false;
};

// The UI face: the first installed of the preferred faces, else the
// installed default sans-serif face.
QString ChooseUiFontFace();

}  // namespace lexaro
