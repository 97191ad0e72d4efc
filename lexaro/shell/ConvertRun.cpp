// The conversion run's threads. Every change of a row is handed to the UI
// thread; the UI thread never waits for these threads while a run is active.
#include <chrono>
#include <future>

#include <QMetaObject>

#include "job/ConvertJob.h"
#include "Dlg_StatusBar.h"
#include "job/PageRange.h"
#include "SkinListCtrl.h"
#include "docx/ZipLibrary.h"

namespace lexaro {

namespace {
using namespace std::chrono_literals;
}

void CDlg_StatusBar::StartThread(std::function<void()> body) {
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

void CDlg_StatusBar::StartThread(void (CDlg_StatusBar::*body)()) {
    StartThread(std::function<void()>([this, body] { (this->*body)(); }));
}

void CDlg_StatusBar::StopThreads() {
    closing_ = true;
    cancelRequested = true;
    for (Worker& w : threads_) w.thread.join();
    threads_.clear();
}

bool CDlg_StatusBar::OnUi(std::function<void()> fn) {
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

void CDlg_StatusBar::OnUiLater(std::function<void()> fn) {
    QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

bool CDlg_StatusBar::ReadRow(RowId id, RowTexts& out) {
    auto texts = std::make_shared<RowTexts>();
    auto found = std::make_shared<bool>(false);
    CSkinListCtrl* list = list_;
    if (!OnUi([list, id, texts, found] {
            const int row = list->RowOf(id);
            if (row < 0) return;
            *found = true;
            *texts = {list->Field(row, File), list->Field(row, PageCount), list->Field(row, PageRange),
                      list->Field(row, Format), list->Field(row, pwd)};
        }))
        return false;
    out = *texts;
    return *found;
}

void CDlg_StatusBar::WriteRow(RowId id, FileItemColumn column, const QString& text) {
    CSkinListCtrl* list = list_;
    OnUi([list, id, column, text] { list->SetFieldById(id, column, text); });
}

void CDlg_StatusBar::ConvertThread(QList<RowId> rows, std::string outputFolder) {
    if (languageReady.valid())
        while (languageReady.wait_for(20ms) != std::future_status::ready)
            if (closing_) break;
    bool cancelled = false;
    for (RowId id : rows) {
        if (closing_) break;
        RowTexts row;
        if (!ReadRow(id, row)) continue;  // removed since Convert was pressed
        ConvertRow(id, row, outputFolder, cancelled);
        if (cancelled) break;
    }
    runIdle = true;
    OnUiLater([this] {
        SetConvertButtonLook(false);
        emit runFinished();
    });
}

void CDlg_StatusBar::ConvertRow(RowId id, const RowTexts& row, const std::string& outputFolder, bool& cancelled) {
    WriteRow(id, Status, kStatusConverting);
    std::vector<int> pages;
    ParsePageRange(row.pageRange.toStdString(), row.pageCount.toInt(), pages);
    if (pages.empty()) {
        WriteRow(id, Status, kStatusSkipped);
        return;
    }
    ConvertJob job(zip_);
    if (job.open(row.file.toStdString(), appFolder_ + "CMAP/cmapfile", outputFolder, row.password.toStdString()) < 0) {
        WriteRow(id, Status, kStatusInitErr);
        return;
    }
    job.setPages(pages);
    const int m = static_cast<int>(pages.size());
    for (int r = 0; r < m; ++r) {
        if (cancelRequested) {
            job.finish();  // the pages done so far become the .docx
            WriteRow(id, Status, kStatusCancel);
            cancelled = true;
            return;
        }
        const int percent = r == m - 1 ? 99 : static_cast<int>(double(r) / m * 100.0);
        WriteRow(id, Indicator, QString::asprintf("%d%%", percent));
        const int page = pages[r] == 0 ? 1 : pages[r];
        job.convertPage(page, r == m - 1);
        emit pageConverted(id, page);
    }
    const std::string output = job.finish();
    if (output.empty()) {
        WriteRow(id, Indicator, "0%");
        WriteRow(id, Status, kStatusSaveErr);
        return;
    }
    WriteRow(id, Indicator, "100%");
    WriteRow(id, File_dst, QString::fromStdString(output));
    WriteRow(id, Status, kStatusSuccess);
}

void CDlg_StatusBar::AnimateThread() {
    CSkinListCtrl* list = list_;
    while (!runIdle && !cancelRequested && !closing_) {
        std::this_thread::sleep_for(50ms);
        OnUiLater([list] {
            bool converting = false;
            for (int r = 0; r < list->rowCount(); ++r)
                if (list->Field(r, Status).trimmed().toLower().contains("converting")) converting = true;
            if (!converting) return;
            list->animationFrame = (list->animationFrame + 1) % 7;
            list->RedrawStatusImages();
        });
    }
}

void CDlg_StatusBar::CancelWaitThread() {
    while (!runIdle && !closing_) std::this_thread::sleep_for(50ms);
    if (closing_) return;
    cancelRequested = false;
    CSkinListCtrl* list = list_;
    OnUiLater([list] { list->viewport()->update(); });
}

void CDlg_StatusBar::CloseWaitThread() {
    while (!runIdle && !closing_) std::this_thread::sleep_for(20ms);
    if (closing_) return;
    OnUiLater([this] { window()->close(); });
}

}  // namespace lexaro
