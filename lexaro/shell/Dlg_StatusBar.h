#pragma once

#include <atomic>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "FileItem.h"

class QAbstractButton;

namespace lexaro {

class CSkinListCtrl;
class CDlg_Option;
struct ZipLibrary;

// The bottom bar: the file buttons, Convert, the options-panel toggle; it
// owns the probing of added files and the conversion run with its threads.
class CDlg_StatusBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 52;

    CDlg_StatusBar(CSkinListCtrl* list, CDlg_Option* option, const ZipLibrary& zip, std::string appFolder,
                   QWidget* parent = nullptr);
    ~CDlg_StatusBar() override;

    // Probes one file and inserts its row at index; true when a row was added.
    bool AddPdfFile(const QString& path, int index);
    bool IsAlreadyListed(const QString& path);
    // Asks for the password of an encrypted file; true when one was confirmed,
    // leaving it in promptPassword and the page count text in promptPageCount.
    bool PromptForPassword(const QString& path, const QString& fileName, const QString& sizeText);
    QString promptPassword;
    QString promptPageCount;
    QWidget* promptAnchor = nullptr;  // the caption bar the prompt slides out of

    void OnConvertClicked();
    // Whether the window may close now; during a run it asks, and on OK
    // stops the run and closes the window once the run has ended.
    bool ConfirmExitWhileConverting();
    void SetConvertButtonLook(bool cancelLook);
    bool IsRunIdle() const { return runIdle; }
    // Ends every thread of the panel (the window is going away).
    void StopThreads();

    // Picture buttons (CShadeButtonST); their texts name them for tests and
    // accessibility, the pictures show them.
    QAbstractButton* logo;
    QAbstractButton* addFiles;
    QAbstractButton* remove;
    QAbstractButton* cleanAll;
    QAbstractButton* convert;
    QAbstractButton* toggle;

    std::atomic<bool> runIdle{true};
    std::atomic<bool> cancelRequested{false};
    QString runOutputFolder;
    // Set once the language files are in place; a run waits for it before
    // its first file, since the jobs read the configuration they make.
    std::shared_future<void> languageReady;

signals:
    void runFinished();
    void pageConverted(lexaro::RowId row, int page);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    struct RowTexts {
        QString file, pageCount, pageRange, format, password;
    };

    void ConvertThread(QList<RowId> rows, std::string outputFolder);
    void ConvertRow(RowId id, const RowTexts& row, const std::string& outputFolder, bool& cancelled);
    void AnimateThread();
    void CancelWaitThread();
    void CloseWaitThread();

    // Runs fn on the UI thread and waits for it; false when the window is
    // going away and fn may not have run.
    bool OnUi(std::function<void()> fn);
    void OnUiLater(std::function<void()> fn);
    bool ReadRow(RowId id, RowTexts& out);
    void WriteRow(RowId id, FileItemColumn column, const QString& text);
    void StartThread(void (CDlg_StatusBar::*body)());
    void StartThread(std::function<void()> body);
    bool OutputFolderUsable(const QString& folder) const;

    CSkinListCtrl* list_;
    CDlg_Option* option_;
    const ZipLibrary& zip_;
    std::string appFolder_;
    std::atomic<bool> closing_{false};
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<Worker> threads_;
};

}  // namespace lexaro
