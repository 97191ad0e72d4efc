// The conversion run's threads. Every change of a row is handed to the UI
// thread; the UI thread never waits for these threads while a run is active.
#include <algorithm>
#include <chrono>
#include <future>

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>

#include "job/ConvertJob.h"
#include "job/ResultCodes.h"
#include "job/StopRequest.h"
#include "FileList.h"
#include "job/OutputName.h"
#include "job/PageRange.h"
#include "language/LanguageData.h"
#include "PageRangeText.h"
#include "StatusBar.h"
#include "docx/ZipLibrary.h"

namespace lexaro {

namespace {
using namespace std::chrono_literals;
}

void StatusBar::startThread(std::function<void()> body) {
    // Threads that have ended are joined here; they never hold up the UI.
    for (auto it = threads_.begin(); it != threads_.end();) {
        if (*it->done) {
            it->thread.join();
            it = threads_.erase(it);
        } else {
            ++it;
        }
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    threads_.push_back({std::thread([body = std::move(body), done] {
                            body();
                            *done = true;
                        }),
                        done});
}

void StatusBar::startThread(void (StatusBar::*body)()) {
    startThread(std::function<void()>([this, body] { (this->*body)(); }));
}

void StatusBar::stopThreads() {
    closing_ = true;
    cancelRequested = true;
    for (Worker& w : threads_) w.thread.join();
    threads_.clear();
}

bool StatusBar::onUi(std::function<void()> fn) {
    auto finished = std::make_shared<std::promise<void>>();
    std::future<void> ready = finished->get_future();
    QMetaObject::invokeMethod(
        this,
        [fn = std::move(fn), finished] {
            fn();
            finished->set_value();
        },
        Qt::QueuedConnection);
    while (ready.wait_for(20ms) != std::future_status::ready)
        if (closing_) return false;
    return true;
}

void StatusBar::onUiLater(std::function<void()> fn) {
    QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

bool StatusBar::readRow(RowId id, RowTexts& out) {
    auto texts = std::make_shared<RowTexts>();
    auto found = std::make_shared<bool>(false);
    FileList* list = list_;
    if (!onUi([list, id, texts, found] {
            const int row = list->rowOf(id);
            if (row < 0) return;
            *found = true;
            *texts = {list->field(row, File),      list->field(row, FileName), list->field(row, PageCount),
                      list->field(row, PageRange), list->field(row, Format),   list->passwordOf(id)};
        }))
        return false;
    out = *texts;
    return *found;
}

void StatusBar::writeRow(RowId id, FileItemColumn column, const QString& text) {
    FileList* list = list_;
    onUi([list, id, column, text] { list->setFieldById(id, column, text); });
}

void StatusBar::writeReason(RowId id, const QString& reason) {
    FileList* list = list_;
    onUi([list, id, reason] { list->setRowReason(id, reason); });
}

namespace {

// A file given up half-way leaves no output: closing the job removes its
// private working folder with everything in it.
void discardJob(ConvertJob& job) { job.close(); }

}  // namespace

void StatusBar::convertThread(QList<RowId> rows, std::string outputFolder) {
    if (languageReady.valid())
        while (languageReady.wait_for(20ms) != std::future_status::ready)
            if (closing_) break;
    auto tally = std::make_shared<Tally>();
    for (RowId id : rows) {
        if (closing_ || tally->cancelled || StopRequested()) break;
        RowTexts row;
        if (!readRow(id, row)) continue;  // removed since Convert was pressed
        activeRowDropped_ = false;
        activeRow_ = id;
        convertRow(id, row, outputFolder, *tally);
        activeRow_ = 0;
    }
    runIdle = true;
    onUiLater([this, tally] {
        setConvertButtonLook(false);
        emit runFinished();
        showSummary(*tally);
    });
}

void StatusBar::convertRow(RowId id, const RowTexts& row, const std::string& outputFolder, Tally& tally) {
    writeRow(id, Status, kStatusConverting);
    writeReason(id, QString());
    const std::vector<int> pages = SelectedPages(row.pageRange.toStdString(), row.pageCount.toInt());
    if (pages.empty()) {
        const QString reason = pageRangeProblem(row.pageRange, row.pageCount.toInt());
        writeRow(id, Status, kStatusSkipped);
        writeReason(id, reason);
        tally.failures << row.fileName + ": " + reason;
        return;
    }
    ConvertJob job(zip_);
    job.setEmbedFonts(runEmbedFonts);
    RecognitionOptions recognition;
    ParseOcrMode(runRecognition.toStdString(), recognition.mode);  // "auto" stays for anything else
    job.setRecognition(recognition);
    if (job.open(row.file.toStdString(), LanguageConfigPath(appFolder_), outputFolder, row.password.toStdString()) < 0) {
        const QString reason = QString("Could not open the file: ") + DescribeOpenFailure(job.openFailure()) + ".";
        writeRow(id, Status, kStatusFailed);
        writeReason(id, reason);
        tally.failures << row.fileName + ": " + reason;
        return;
    }
    job.setDatedName(true);
    job.setPages(pages);
    // A scanned page takes seconds to read: the row says which one.
    job.setRecognitionNotice(
        [this, id](int page) { writeRow(id, Status, QString(kStatusRecognising).arg(page)); });
    job.setLayout(LayoutOfFormatKey(row.format.toStdString()));
    // A stop that keeps nothing, the row's removal or the window's end gives
    // up even the page under way: a scanned page can take many seconds to
    // read. A stop that keeps the pages done lets that page finish.
    job.setStopCheck([this] {
        return (cancelRequested.load() && !keepPartial.load()) || activeRowDropped_.load() || closing_.load();
    });
    // Scanned pages recognition could not read: converted as their pictures, and said so.
    QStringList unread;
    const int m = static_cast<int>(pages.size());
    for (int r = 0; r < m; ++r) {
        waitWhilePaused();
        if (endedWithoutOutput(job)) return;
        if (cancelRequested) {
            stopRow(id, row, job, pages, r, tally);
            return;
        }
        const int percent = r == m - 1 ? 99 : static_cast<int>(double(r) / m * 100.0);
        writeRow(id, Indicator, QString::asprintf("%d%%", percent));
        const int page = pages[r] == 0 ? 1 : pages[r];
        const int result = job.convertPage(page, r == m - 1);
        if (job.lastRecognition().attempted) writeRow(id, Status, kStatusConverting);
        if (result == kJobStopped) {  // given up half-way: the page does not count as done
            if (endedWithoutOutput(job)) return;
            stopRow(id, row, job, pages, r, tally);
            return;
        }
        const PageRecognitionOutcome& read = job.lastRecognition();
        if (read.attempted && !read.recognised)
            unread << QString("page %1 could not be read (%2)").arg(page).arg(QString::fromStdString(read.problem));
        emit pageConverted(id, page);
        if (!job.writeFailure().empty()) break;  // the next pages would fail the same way
    }
    waitWhilePaused();  // every page is done: a stop now still keeps the whole file
    const std::string output = job.finish();
    if (output.empty()) {
        const QString reason = job.writeFailure().empty()
                                   ? "The .docx could not be written into the output folder."
                                   : "The .docx could not be written (" + QString::fromStdString(job.writeFailure()) + ").";
        writeRow(id, Indicator, "0%");
        writeRow(id, Status, kStatusFailed);
        writeReason(id, reason);
        tally.failures << row.fileName + ": " + reason;
        return;
    }
    writeRow(id, Indicator, "100%");
    writeRow(id, OutputFile, QString::fromStdString(output));
    writeRow(id, Status, kStatusSuccess);
    if (!unread.isEmpty()) {
        const QString note = unread.join("; ") + (unread.size() == 1 ? "; it is in the document as a picture."
                                                                     : "; they are in the document as pictures.");
        writeReason(id, note.left(1).toUpper() + note.mid(1));
        tally.notes << row.fileName + ": " + note;
    }
    ++tally.converted;
    if (tally.firstOutput.isEmpty()) tally.firstOutput = QString::fromStdString(output);
}

bool StatusBar::endedWithoutOutput(ConvertJob& job) {
    // The program is ending by a signal, or the window is going: nothing is left behind.
    // The row was removed: no output, and on to the next file.
    if (!StopRequested() && !closing_ && !activeRowDropped_) return false;
    discardJob(job);
    return true;
}

void StatusBar::waitWhilePaused() {
    while (paused && !closing_ && !StopRequested()) std::this_thread::sleep_for(20ms);
}

void StatusBar::stopRow(RowId id, const RowTexts& row, ConvertJob& job, const std::vector<int>& pages, int done,
                        Tally& tally) {
    tally.cancelled = true;
    if (done == 0) {  // nothing converted yet: the file stays as it was
        discardJob(job);
        writeRow(id, Status, kStatusReady);
        return;
    }
    const int lastPage = std::clamp(pages[done - 1], 1, std::max(1, job.pageCount()));
    writeRow(id, Status, cancelledStatus(lastPage));
    const QString stopped = QString("Stopped: %1 after page %2").arg(row.fileName).arg(lastPage);
    if (!keepPartial) {
        discardJob(job);
        tally.stopped = stopped + " (nothing kept).";
        return;
    }
    job.setNameNote(PartialNameNote(pages, static_cast<std::size_t>(done), job.pageCount()));
    const std::string output = job.finish();
    if (output.empty()) {
        tally.stopped = stopped + "; the pages done could not be written.";
        return;
    }
    writeRow(id, OutputFile, QString::fromStdString(output));
    tally.stopped = stopped + "; the pages done are in \u201c" + QFileInfo(QString::fromStdString(output)).fileName() +
                    "\u201d.";
    if (tally.firstOutput.isEmpty()) tally.firstOutput = QString::fromStdString(output);
}

void StatusBar::animateThread() {
    FileList* list = list_;
    while (!runIdle && !cancelRequested && !closing_) {
        std::this_thread::sleep_for(50ms);
        onUiLater([list] {
            bool converting = false;
            for (int r = 0; r < list->rowCount(); ++r)
                if (list->field(r, Status) == kStatusConverting ||
                    list->field(r, Status).startsWith(QString(kStatusRecognising).section(' ', 0, 0)))
                    converting = true;
            if (!converting) return;
            list->animationFrame = (list->animationFrame + 1) % 7;
            list->redrawStatusImages();
        });
    }
}

void StatusBar::cancelWaitThread() {
    while (!runIdle && !closing_) std::this_thread::sleep_for(50ms);
    if (closing_) return;
    cancelRequested = false;
    FileList* list = list_;
    onUiLater([list] { list->viewport()->update(); });
}

void StatusBar::closeWaitThread() {
    while (!runIdle && !closing_) std::this_thread::sleep_for(20ms);
    if (closing_) return;
    onUiLater([this] { window()->close(); });
}

}  // namespace lexaro
