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

class FileList;
class OptionsPanel;
struct ZipLibrary;
class ConvertJob;

// The bottom bar: the file buttons, Convert, the options-panel toggle; it
// owns the probing of added files and the conversion run with its threads.
class StatusBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 52;

    StatusBar(FileList* list, OptionsPanel* option, const ZipLibrary& zip, std::string appFolder,
                   QWidget* parent = nullptr);
    ~StatusBar() override;

    // Probes the files and appends a row for each that opens; the problems
    // are gathered into one message. Returns how many rows were added.
    int addPdfFiles(const QStringList& paths);
    // The same from the event loop, a few files at a time, so that a long
    // list (one handed over by another copy) never holds the window still;
    // filesAdded follows each step, and the problems come in one message
    // once the list is done.
    void addPdfFilesInSteps(const QStringList& paths);
    bool isAddingInSteps() const { return !pendingPaths_.isEmpty(); }
    // A problem that goes into the message of the files being added, or into
    // a message of its own when none are.
    void noteProblem(const QString& problem);
    // Probes one file and inserts its row at index; true when a row was added,
    // else the reason is in problem.
    bool addPdfFile(const QString& path, int index, QString& problem);
    bool isAlreadyListed(const QString& path) const;
    // Asks for the password of an encrypted file; true when one was confirmed,
    // leaving it in promptPassword and the page count text in promptPageCount.
    bool promptForPassword(const QString& path, const QString& fileName, const QString& sizeText);
    QString promptPassword;
    QString promptPageCount;
    QWidget* promptAnchor = nullptr;  // the caption bar the prompt slides out of

    void onConvertClicked();
    // Whether the window may close now; during a run it asks, and on "Stop
    // and Quit" stops the run and closes the window once the run has ended.
    bool confirmExitWhileConverting();
    // Closing without asking (a quit request): stops a run at its next page
    // and closes the window once it has ended. False when a dialog is open.
    bool quitWithoutAsking();
    void setConvertButtonLook(bool cancelLook);
    // The narrowest width that shows every button without overlap.
    int minimumButtonsWidth() const;
    bool isRunIdle() const { return runIdle; }
    // Ends every thread of the panel (the window is going away).
    void stopThreads();

    // Picture buttons (PictureButton); their texts name them for tests and
    // accessibility, the pictures show them.
    QAbstractButton* logo;
    QAbstractButton* addFiles;
    QAbstractButton* remove;
    QAbstractButton* cleanAll;
    QAbstractButton* convert;
    QAbstractButton* toggle;

    std::atomic<bool> runIdle{true};
    std::atomic<bool> cancelRequested{false};
    // While a stop question is open the run waits between pages.
    std::atomic<bool> paused{false};
    // A stopped file keeps its pages done, under a name that says so;
    // otherwise nothing of it is kept (the default, as on the command line).
    std::atomic<bool> keepPartial{false};
    QString runOutputFolder;
    bool runEmbedFonts = false;  // read by the run's thread, set before it starts
    QString runRecognition = "auto";  // the same: "auto", "off" or "force"
    // What the last run did, for its summary.
    struct Tally {
        int converted = 0;
        QStringList failures;  // "name: reason"
        QStringList notes;     // converted, with a remark: "name: page 3 could not be read (why); it is a picture"
        bool cancelled = false;
        QString stopped;  // "Stopped: report.pdf after page 83 (nothing kept)."
        QString firstOutput;
    };
    // Set once the language files are in place; a run waits for it before
    // its first file, since the jobs read the configuration they make.
    std::shared_future<void> languageReady;

signals:
    void runFinished();
    // Rows were added by a step of addPdfFilesInSteps; countBefore rows were there before it.
    void filesAdded(int countBefore);
    void pageConverted(lexaro::RowId row, int page);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    struct RowTexts {
        QString file, fileName, pageCount, pageRange, format, password;
    };

    void convertThread(QList<RowId> rows, std::string outputFolder);
    void convertRow(RowId id, const RowTexts& row, const std::string& outputFolder, Tally& tally);
    // Ends a row stopped after `done` entries of its page list: the pages
    // are dropped, or kept under a name that says they are part of the file.
    void stopRow(RowId id, const RowTexts& row, ConvertJob& job, const std::vector<int>& pages, int done,
                 Tally& tally);
    void waitWhilePaused();
    // Drops the job when the run must end without output (a stop signal, the
    // window going, the row removed); false when it may go on.
    bool endedWithoutOutput(ConvertJob& job);
    void showSummary(const Tally& tally);
    void addStep();
    void reportProblems(const QStringList& problems);
    void onRowsDeleted(const QList<RowId>& ids);
    void animateThread();
    void cancelWaitThread();
    void closeWaitThread();

    // Runs fn on the UI thread and waits for it; false when the window is
    // going away and fn may not have run.
    bool onUi(std::function<void()> fn);
    void onUiLater(std::function<void()> fn);
    bool readRow(RowId id, RowTexts& out);
    void writeRow(RowId id, FileItemColumn column, const QString& text);
    void writeReason(RowId id, const QString& reason);
    void startThread(void (StatusBar::*body)());
    void startThread(std::function<void()> body);
    bool outputFolderUsable(const QString& folder) const;
    // False, naming every row whose page range is wrong, when any of rows has one.
    bool pageRangesUsable(const QList<RowId>& rows);

    FileList* list_;
    OptionsPanel* option_;
    const ZipLibrary& zip_;
    std::string appFolder_;
    std::atomic<bool> closing_{false};
    std::atomic<RowId> activeRow_{0};          // the row being converted
    std::atomic<bool> activeRowDropped_{false};  // it was removed from the list
    bool closeAfterRun_ = false;
    QStringList pendingPaths_;     // still to add, in steps
    QStringList pendingProblems_;  // met so far by the steps
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<Worker> threads_;
};

}  // namespace lexaro
