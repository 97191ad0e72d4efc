/*
 * Adds PDF files to the list and starts, pauses and stops the conversion of its rows. A path goes
 * through addPdfFile, which checks and probes it, asks for a password if one is needed and inserts
 * a row; failures are gathered into one message. A click on Convert copies the options and the ids
 * of the rows to do, then starts the threads. From then on runIdle is false, and the same button,
 * like a request to quit, steers the run through paused, keepPartial and cancelRequested.
 * closeAfterRun_ marks a run that is to end in quitting.
 */
#include "StatusBar.h"

#include <malloc.h>

#include <utility>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <QWindow>

#include "PictureButton.h"
#include "DocumentProbe.h"
#include "FileList.h"
#include "OptionsPanel.h"
#include "PageRangeText.h"
#include "PasswordPrompt.h"
#include "job/Paths.h"
#include "ShellPrompts.h"

namespace lexaro {

namespace {
constexpr int kErrEncrypted = 4;  // Poppler: encrypted, password wrong or missing
// A step of adding files ends after this long (milliseconds), so that the
// window answers between steps.
constexpr int kAddStepMs = 20;
// A message about files that could not be added names at most this many.
constexpr int kProblemsNamed = 20;
}

StatusBar::StatusBar(FileList* list, OptionsPanel* option, const ZipLibrary& zip,
                               std::string appFolder, QWidget* parent)
    : QWidget(parent), list_(list), option_(option), zip_(zip), appFolder_(std::move(appFolder)) {
    setObjectName("statusBar");
    setFixedHeight(kHeight);
    // Each button takes the size of its picture, vertically centred; the file
    // buttons follow the logo from left to right.
    int nextX = 10;
    auto button = [&](const char* name, const char* text, const char* folder) {
        auto* b = new PictureButton(this);
        b->setObjectName(name);
        b->setText(text);
        b->setBitmapFolder(QString("Res/Status/") + folder);
        b->sizeToPicture();
        b->move(nextX, (kHeight - b->height()) / 2);
        // nextX is still 10 only for the logo, which gets the wider gap: a logo 100 wide puts the
        // next button at 10 + 100 + 18 = 128. Later gaps are 8.
        nextX += b->width() + (nextX == 10 ? 18 : 8);
        return b;
    };
    logo = button("logo", "Lexaro", "SuperLink");
    addFiles = button("addFiles", "Add Files", "AddFiles");
    remove = button("remove", "Remove", "Remove");
    cleanAll = button("cleanAll", "Clean All", "CleanAll");
    convert = button("convert", "Convert", "Convert");
    toggle = button("toggle", "Hide Options", "OptionPanel");
    toggle->setToolTip("Show or hide the options panel");
    // Named after what it does, not after the picture it shows.
    logo->setToolTip("Open the Lexaro website");
    logo->setAccessibleName(logo->toolTip());
    connect(convert, &QAbstractButton::clicked, this, &StatusBar::onConvertClicked);
    connect(list_, &FileList::rowsDeleted, this, &StatusBar::onRowsDeleted);
}

StatusBar::~StatusBar() { stopThreads(); }

void StatusBar::resizeEvent(QResizeEvent*) {
    // Right to left, since convert is placed from toggle's new position. At width 800, with toggle
    // 30 and convert 100 wide, they go to 760 and 650; only the y from the constructor stays.
    toggle->move(width() - 10 - toggle->width(), toggle->y());
    convert->move(toggle->x() - 10 - convert->width(), convert->y());
}

// right() is the last pixel inside, hence the + 1. The rest mirrors the gaps in resizeEvent, with
// 20 pixels as the least space between cleanAll and convert, so a change there has to be made here
// too.
int StatusBar::minimumButtonsWidth() const {
    return cleanAll->geometry().right() + 1 + 20 + convert->width() + 10 + toggle->width() + 10;
}

void StatusBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(237, 239, 238));
    p.setPen(QColor(216, 220, 224));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void StatusBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && window()->windowHandle()) window()->windowHandle()->startSystemMove();
    QWidget::mousePressEvent(event);
}

// Changes the look only; what a click does depends on runIdle. The cast holds because the
// constructor makes convert as a PictureButton.
void StatusBar::setConvertButtonLook(bool cancelLook) {
    convert->setText(cancelLook ? "Cancel" : "Convert");
    auto* pictures = static_cast<PictureButton*>(convert);
    if (cancelLook)
        pictures->setSinglePicture("Res/Status/Convert/cancel.png", "Res/Status/Convert/disable.png");
    else
        pictures->setBitmapFolder("Res/Status/Convert");
    convert->setProperty("cancelLook", cancelLook);
}

bool StatusBar::isAlreadyListed(const QString& path) const {
    for (int r = 0; r < list_->rowCount(); ++r)
        if (list_->field(r, File).trimmed() == path) return true;
    return false;
}

// index moves on only for an added row, so new rows stay together: with 5 rows and three paths of
// which the second fails, they go in at 5 and 6, and 2 is returned. A failure with an empty
// problem is a declined password prompt and is not reported. Unlike addStep, this emits no
// filesAdded.
int StatusBar::addPdfFiles(const QStringList& paths) {
    const int before = list_->rowCount();
    int index = before;
    QStringList problems;
    for (const QString& path : paths) {
        QString problem;
        if (addPdfFile(path, index, problem))
            ++index;
        else if (!problem.isEmpty())
            problems << problem;
    }
    reportProblems(problems);
    return index - before;
}

void StatusBar::addPdfFilesInSteps(const QStringList& paths) {
    // A queue that still holds paths has a step running or scheduled, which will reach the new
    // ones; only an empty queue needs a timer.
    const bool idle = pendingPaths_.isEmpty();
    pendingPaths_ += paths;
    if (idle && !pendingPaths_.isEmpty()) QTimer::singleShot(0, this, &StatusBar::addStep);
}

void StatusBar::addStep() {
    QElapsedTimer clock;
    clock.start();
    const int before = list_->rowCount();
    int index = before;
    // The time is looked at between files, so a step can run past the limit by as long as its last
    // file takes, a password prompt included.
    while (!pendingPaths_.isEmpty() && clock.elapsed() < kAddStepMs) {
        QString problem;
        if (addPdfFile(pendingPaths_.takeFirst(), index, problem))
            ++index;
        else if (!problem.isEmpty())
            pendingProblems_ << problem;
    }
    if (index > before) emit filesAdded(before);
    if (!pendingPaths_.isEmpty()) {
        QTimer::singleShot(0, this, &StatusBar::addStep);
        return;
    }
    // Both lists are emptied before the message opens, so that files handed over while it is shown
    // start a queue and a message of their own.
    const QStringList problems = std::exchange(pendingProblems_, QStringList());
    pendingPaths_ = QStringList();  // its storage goes too
    reportProblems(problems);
    malloc_trim(0);  // a long list's strings leave the heap with room the system should have back
}

void StatusBar::noteProblem(const QString& problem) {
    if (isAddingInSteps())
        pendingProblems_ << problem;
    else
        reportProblems({problem});
}

// One message for all problems; a long list names the first few and counts the rest.
void StatusBar::reportProblems(const QStringList& problems) {
    if (problems.size() == 1) {
        prompts().inform(this, "Lexaro", "Lexaro could not add " + problems.first(), PromptIcon::Error);
    } else if (problems.size() > 1) {
        QStringList shown = problems.mid(0, kProblemsNamed);
        // With 25 problems the heading says 25, the first 20 are named and the last line counts 5
        // more.
        if (problems.size() > kProblemsNamed)
            shown << QString("\u2026and %1 more.").arg(problems.size() - kProblemsNamed);
        prompts().inform(this, "Lexaro",
                         QString("Lexaro could not add %1 files:\n\n").arg(problems.size()) + shown.join("\n"),
                         PromptIcon::Error);
    }
}

// True when a row was added at index. On false, problem says why, worded to follow "could not
// add", or is left as it came when the user declined the password prompt; callers pass an empty
// string to tell the two apart.
bool StatusBar::addPdfFile(const QString& path, int index, QString& problem) {
    const QString name = QFileInfo(path).fileName().isEmpty() ? path : QFileInfo(path).fileName();
    auto fail = [&](const QString& reason) {
        problem = "\u201c" + name + "\u201d: " + reason + ".";
        return false;
    };
    if (isAlreadyListed(path)) return fail("it is already in the list");

    // Only regular files: a folder cannot be read, and reading a pipe or a
    // device could wait forever.
    const QFileInfo info(path);
    if (!info.exists()) return fail("the file does not exist");
    if (info.isDir()) return fail("it is a folder, not a PDF file");
    if (!info.isFile()) return fail("it is not a regular file");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return fail("the file cannot be read (" + file.errorString() + ")");
    const QByteArray head = file.read(4);
    if (head.isEmpty()) return fail("the file is empty");
    // The mark has to be the first four bytes; a file of one to three bytes fails here too.
    if (head != "%PDF") return fail("it is not a PDF file");
    const QString sizeText = fileSizeText(file.size());
    file.close();

    const PdfProbe probe = probePdf(path);
    // Only a file that cannot be opened without a password asks for one; an
    // owner password alone restricts printing or copying, not reading.
    const bool needsPassword = probe.errorCode == kErrEncrypted;
    if (probe.errorCode != 0 && !needsPassword) return fail(openErrorMessage(probe.errorCode));
    QString pageCountText = QString::number(probe.pageCount);
    QString password;
    if (needsPassword) {
        if (!promptForPassword(path, name, sizeText)) return false;  // the user said no: nothing to report
        // promptForPassword leaves its results in these members, where the next prompt overwrites
        // them; its page count takes the place of the probe's.
        pageCountText = promptPageCount;
        password = promptPassword;
    }
    list_->addRow(index, newFileItem(name, sizeText, pageCountText, path, option_->lastFormat), password);
    return true;
}

bool StatusBar::promptForPassword(const QString& path, const QString& fileName, const QString& sizeText) {
    // Cleared first, so a declined prompt leaves no password of an earlier file behind.
    promptPassword.clear();
    promptPageCount.clear();
    PasswordPrompt prompt(path, fileName, sizeText, QString::fromStdString(appFolder_) + "Res/decrypt/bk.png",
                        promptAnchor, window());
    if (prompt.exec() != QDialog::Accepted) return false;
    promptPassword = prompt.password();
    promptPageCount = prompt.pageCountText();
    return true;
}

bool StatusBar::outputFolderUsable(const QString& folder) const {
    const QString trimmed = folder.trimmed();
    if (trimmed.isEmpty()) return true;  // each PDF's own folder
    if (!MakeDirs(trimmed.toStdString())) return false;
    const QFileInfo info(trimmed);
    return info.isDir() && info.isWritable();
}

void StatusBar::onConvertClicked() {
    if (runIdle) {
        // Read first, since the checks below and the run use what the panel holds now. The checks
        // all come before runIdle changes, so an early return leaves no half-started run.
        option_->readControls();
        // An output folder that cannot take files would fail every row.
        if (!outputFolderUsable(option_->outputFolderText)) {
            prompts().inform(this, "Lexaro",
                             "Lexaro cannot write into the output folder \u201c" + option_->outputFolderText.trimmed() +
                                 "\u201d. Please choose another folder.",
                             PromptIcon::Error);
            return;
        }
        // Rows converted before are not converted again.
        QList<RowId> rows;
        // Ids, not positions, because rows can be deleted while the run goes on.
        for (int r = 0; r < list_->rowCount(); ++r)
            if (list_->field(r, Status) != kStatusSuccess) rows << list_->idOf(r);
        if (rows.isEmpty()) {
            prompts().inform(this, "Lexaro", "Every file in the list is converted already.", PromptIcon::Information);
            return;
        }
        if (!pageRangesUsable(rows)) return;
        runIdle = false;
        cancelRequested = false;
        // Copies, so that later changes in the panel do not alter these settings for a run under
        // way; the check box is read here because widgets belong to the GUI thread.
        runOutputFolder = option_->outputFolderText;
        runEmbedFonts = option_->embedFonts->isChecked();
        runRecognition = option_->recognitionKey();
        setConvertButtonLook(true);
        const std::string outputFolder = runOutputFolder.toStdString();
        startThread([this, rows, outputFolder] { convertThread(rows, outputFolder); });
        startThread(&StatusBar::animateThread);
        return;
    }
    // The run waits between pages while the question is open.
    paused = true;
    const int answer = prompts().choose(
        this, "Lexaro",
        "Stop converting?\n\nThe file being converted is not finished: its pages converted so far are dropped, "
        "or kept in a file whose name says it is partial. Files not started yet stay in the list, ready.",
        {"Stop Converting", "Stop and Keep Pages", "Keep Converting"}, PromptIcon::Warning);
    if (answer == 0 || answer == 1) {
        // Set before cancelRequested, so that the run finds the choice in place when it sees the
        // cancel. Escape gives the last answer, 2, and changes nothing.
        keepPartial = answer == 1;
        cancelRequested = true;  // before the run goes on
        startThread(&StatusBar::cancelWaitThread);
    }
    paused = false;
}

bool StatusBar::pageRangesUsable(const QList<RowId>& rows) {
    QStringList wrong;
    int firstWrong = -1;
    // Goes on after the first problem so that one message names them all; the ids come in list
    // order, so firstWrong is the topmost wrong row.
    for (RowId id : rows) {
        const int r = list_->rowOf(id);
        const QString problem = pageRangeProblem(list_->field(r, PageRange), list_->field(r, PageCount).toInt());
        if (problem.isEmpty()) continue;
        wrong << list_->field(r, FileName) + ": " + problem;
        if (firstWrong < 0) firstWrong = r;
    }
    if (wrong.isEmpty()) return true;
    // The first wrong row goes into the panel, where its field says why.
    list_->selectOnly(firstWrong);
    prompts().inform(this, "Lexaro",
                     QString(wrong.size() == 1 ? "The page range of this file is wrong:"
                                               : "The page ranges of these files are wrong:") +
                         "\n\n" + wrong.join("\n") + "\n\nCorrect the range, or choose All Pages.",
                     PromptIcon::Warning);
    return false;
}

// True only when no run is under way. After "Stop and Quit" it is still false: the caller must not
// close yet, as the run has to end first and closeWaitThread has been started for that.
bool StatusBar::confirmExitWhileConverting() {
    if (runIdle) return true;
    paused = true;
    if (prompts().ask(this, "Lexaro",
                      "Lexaro is converting.\n\nStop converting and quit? The file being converted is not "
                      "finished, and nothing of it is kept.",
                      "Stop and Quit", "Keep Converting", PromptIcon::Warning)) {
        keepPartial = false;
        cancelRequested = true;
        closeAfterRun_ = true;
        // Gone at once; the program ends once the page under way lets go
        // (the text recognition's layout step cannot be interrupted).
        window()->hide();
        startThread(&StatusBar::closeWaitThread);
    }
    paused = false;
    return false;
}

// Refuses while a modal dialog is open, even with no run. Unlike in confirmExitWhileConverting,
// true also covers a run that is still being stopped: the quit is accepted, but may not happen at
// once.
bool StatusBar::quitWithoutAsking() {
    if (QApplication::activeModalWidget()) return false;
    if (runIdle) return true;
    keepPartial = false;
    cancelRequested = true;
    // Already set when an earlier quit is waiting, which then needs no second thread.
    if (!closeAfterRun_) {
        closeAfterRun_ = true;
        window()->hide();
        startThread(&StatusBar::closeWaitThread);
    }
    return true;
}

void StatusBar::onRowsDeleted(const QList<RowId>& ids) {
    // Read once, so that both tests see the same id even if the run moves on to another row; 0
    // means no row is active.
    const RowId active = activeRow_;
    if (active != 0 && ids.contains(active)) activeRowDropped_ = true;
}

void StatusBar::showSummary(const Tally& tally) {
    if (closing_ || closeAfterRun_) return;
    // Never on top of another question: it waits until that is answered.
    if (QApplication::activeModalWidget()) {
        // Tries again every 200 ms with its own copy of tally; each try first checks whether the
        // program is closing.
        QTimer::singleShot(200, this, [this, tally] { showSummary(tally); });
        return;
    }
    QString text;
    if (tally.cancelled) text = (tally.stopped.isEmpty() ? QString("Converting was stopped.") : tally.stopped) + "\n\n";
    text += QString("%1 converted, %2 failed.").arg(tally.converted).arg(tally.failures.size());
    if (!tally.failures.isEmpty()) text += "\n\n" + tally.failures.join("\n");
    if (!tally.notes.isEmpty()) text += "\n\n" + tally.notes.join("\n");
    const PromptIcon icon =
        tally.failures.isEmpty() && tally.notes.isEmpty() ? PromptIcon::Information : PromptIcon::Warning;
    // With no folder chosen, outputs may lie in several places; the folder of the first one is
    // then offered.
    QString folder = runOutputFolder.trimmed();
    if (folder.isEmpty() && !tally.firstOutput.isEmpty()) folder = QFileInfo(tally.firstOutput).absolutePath();
    if (tally.converted == 0 || folder.isEmpty()) {
        prompts().inform(this, "Lexaro", text, icon);
        return;
    }
    if (prompts().ask(this, "Lexaro", text, "Open Output Folder", "Close", icon) &&
        !prompts().openInShell(folder, false))
        prompts().inform(this, "Lexaro", "No file manager is set up to open folders. The output folder is:\n\n" + folder,
                         PromptIcon::Error);
}

}  // namespace lexaro
