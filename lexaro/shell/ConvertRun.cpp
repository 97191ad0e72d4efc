// The conversion run's threads. Every change of a row is handed to the UI
// thread; the UI thread never waits for these threads while a run is active.
#include <algorithm>
#include <chrono>
#include <future>

#include <QDir>
#include <QMetaObject>

#include "job/ConvertJob.h"
#include "FileList.h"
#include "job/PageRange.h"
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
        if (closing_ || tally->cancelled) break;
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
    std::vector<int> pages;
    ParsePageRange(row.pageRange.toStdString(), row.pageCount.toInt(), pages);
    if (pages.empty()) {
        const QString reason = "The page range \u201c" + row.pageRange + "\u201d selects no page of this file.";
        writeRow(id, Status, kStatusSkipped);
        writeReason(id, reason);
        tally.failures << row.fileName + ": " + reason;
        return;
    }
    ConvertJob job(zip_);
    if (job.open(row.file.toStdString(), appFolder_ + "CMAP/cmapfile", outputFolder, row.password.toStdString()) < 0) {
        const QString reason = QString("Could not open the file: ") + DescribeOpenFailure(job.openFailure()) + ".";
        writeRow(id, Status, kStatusFailed);
        writeReason(id, reason);
        tally.failures << row.fileName + ": " + reason;
        return;
    }
    job.setPages(pages);
    job.setLayout(LayoutOfFormatKey(row.format.toStdString()));
    const int m = static_cast<int>(pages.size());
    auto pageShown = [&](int r) { return std::clamp(pages[r], 1, std::max(1, job.pageCount())); };
    for (int r = 0; r < m; ++r) {
        if (activeRowDropped_) {  // the row was removed: no output, and on to the next file
            discardJob(job);
            return;
        }
        if (cancelRequested) {
            tally.cancelled = true;
            if (r == 0) {  // nothing converted yet: the file stays as it was
                discardJob(job);
                writeRow(id, Status, kStatusReady);
                return;
            }
            job.finish();  // the pages done so far become the .docx
            writeRow(id, Status, cancelledStatus(pageShown(r - 1)));
            return;
        }
        const int percent = r == m - 1 ? 99 : static_cast<int>(double(r) / m * 100.0);
        writeRow(id, Indicator, QString::asprintf("%d%%", percent));
        const int page = pages[r] == 0 ? 1 : pages[r];
        job.convertPage(page, r == m - 1);
        emit pageConverted(id, page);
    }
    const std::string output = job.finish();
    if (output.empty()) {
        const QString reason = "The .docx could not be written into the output folder.";
        writeRow(id, Indicator, "0%");
        writeRow(id, Status, kStatusFailed);
        writeReason(id, reason);
        tally.failures << row.fileName + ": " + reason;
        return;
    }
    writeRow(id, Indicator, "100%");
    writeRow(id, OutputFile, QString::fromStdString(output));
    writeRow(id, Status, kStatusSuccess);
    ++tally.converted;
    if (tally.firstOutput.isEmpty()) tally.firstOutput = QString::fromStdString(output);
}

void StatusBar::animateThread() {
    FileList* list = list_;
    while (!runIdle && !cancelRequested && !closing_) {
        std::this_thread::sleep_for(50ms);
        onUiLater([list] {
            bool converting = false;
            for (int r = 0; r < list->rowCount(); ++r)
                if (list->field(r, Status) == kStatusConverting) converting = true;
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
