// The conversion run: statuses and progress, a file that went missing,
// cancel, close while converting, bad output folders, rows that move.
#include <QCheckBox>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QPaintEvent>

#include "ShellTestSupport.h"

using namespace lexaro;
using namespace lexaro::test;

// Notes the rectangles that must be repainted and ticks them off as paint
// events covering them arrive.
class RepaintWatch : public QObject {
public:
    explicit RepaintWatch(QWidget* target) { target->installEventFilter(this); }
    void expect(const QRect& rect) {
        pending_ << rect;
        ++checked_;
    }
    int unpainted() const { return pending_.size(); }
    int checked() const { return checked_; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            const QRegion region = static_cast<QPaintEvent*>(event)->region();
            pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                          [&](const QRect& r) { return QRegion(r).subtracted(region).isEmpty(); }),
                           pending_.end());
        }
        return false;
    }

private:
    QList<QRect> pending_;
    int checked_ = 0;
};

class RunTest : public QObject {
    Q_OBJECT
    PromptLog log;
    std::unique_ptr<Scratch> scratch;

    // Runs fn on the UI thread when the row's field first reads text.
    void When(MainWindow& w, RowId id, FileItemColumn column, const QString& text, std::function<void()> fn) {
        auto done = std::make_shared<bool>(false);
        connect(w.list, &FileList::fieldChanged, this, [=](RowId row, int col, const QString& value) {
            if (*done || row != id || col != column || value != text) return;
            *done = true;
            fn();
        });
    }

private slots:
    void initTestCase() { setlocale(LC_NUMERIC, "C"); }
    void init() {
        log = PromptLog();
        log.Install();
        scratch = std::make_unique<Scratch>();
    }
    void cleanupTestCase() { resetPrompts(); }

    void threeRowsWithTheMiddleOneMissing() {
        auto w = MakeMainWindow();
        const QString b = scratch->Copy("bravo.pdf");
        AddByDialog(*w, log, {scratch->Copy("alpha.pdf"), b, scratch->Copy("charlie.pdf")});
        QVERIFY(QFile::remove(b));  // unreadable by the time the run reaches it
        SetOutputFolder(*w, scratch->Output() + "  ");  // blanks around the folder do not count
        QStringList statuses;
        connect(w->list, &FileList::fieldChanged, this, [&](RowId, int col, const QString& text) {
            if (col == Status) statuses << text;
        });
        StartRun(*w);
        QCOMPARE(w->statusBar->convert->text(), QString("Cancel"));
        QVERIFY(waitIdle(*w));
        QCOMPARE(Column(*w->list, Status), QStringList({"Converted", "Failed", "Converted"}));
        QCOMPARE(statuses, QStringList({"Converting", "Converted", "Converting", "Failed", "Converting", "Converted"}));
        // The failed row says why; the others carry no reason.
        QCOMPARE(w->list->rowReason(1), QString("Could not open the file: file not found or not readable."));
        QVERIFY(w->list->rowReason(0).isEmpty());
        QCOMPARE(Column(*w->list, Indicator), QStringList({"100%", "0%", "100%"}));
        QVERIFY(w->list->field(1, OutputFile).isEmpty());
        for (int r : {0, 2}) {
            const QString dst = w->list->field(r, OutputFile);
            QVERIFY2(QFileInfo(dst).isFile(), qPrintable(dst));
            QCOMPARE(QFileInfo(dst).absolutePath(), scratch->Output());
            QVERIFY(QFileInfo(dst).fileName().startsWith(QFileInfo(w->list->field(r, File)).completeBaseName() + "-["));
        }
        QVERIFY(DocumentText(w->list->field(0, OutputFile)).startsWith("Alpha"));
        QVERIFY(DocumentText(w->list->field(2, OutputFile)).startsWith("Charlie"));
        QCOMPARE(scratch->Docx().size(), 2);
        // No working folder is left behind.
        QCOMPARE(QDir(scratch->Output()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
        QCOMPARE(w->statusBar->convert->text(), QString("Convert"));
        QVERIFY(log.messages.isEmpty());
        // The run ends with its summary, which offers the output folder.
        QCOMPARE(log.questions.size(), 1);
        QCOMPARE(log.questions[0].text, QString("2 converted, 1 failed.\n\nbravo.pdf: Could not open the file: file "
                                                "not found or not readable."));
        QCOMPARE(log.questions[0].acceptButton, QString("Open Output Folder"));
        QCOMPARE(log.opened, (QList<QPair<QString, bool>>{{scratch->Output(), false}}));
    }

    void progressTextsOfFourPagesAndOfOne() {
        auto w = MakeMainWindow();
        AddByDialog(*w, log, {scratch->Copy("ten.pdf"), scratch->Copy("alpha.pdf")});
        w->list->setField(0, PageRange, "1-4");
        SetOutputFolder(*w, scratch->Output());
        QStringList first, second;
        const RowId id0 = w->list->idOf(0);
        connect(w->list, &FileList::fieldChanged, this, [&](RowId id, int col, const QString& text) {
            if (col == Indicator) (id == id0 ? first : second) << text;
        });
        StartRun(*w);
        QVERIFY(waitIdle(*w));
        QCOMPARE(first, QStringList({"25%", "50%", "99%", "100%"}));  // "0%" is already there
        QCOMPARE(second, QStringList({"99%", "100%"}));
    }

    void embedFontsIsOffByDefaultCarriesTheFontsAndIsRemembered() {
        const QString settings = FreshSettingsFolder();
        {
            auto w = MakeMainWindow(settings);
            QVERIFY(!w->option->embedFonts->isChecked());
            AddByDialog(*w, log, {scratch->Copy("alpha.pdf")});
            SetOutputFolder(*w, scratch->Output());
            w->option->embedFonts->click();
            StartRun(*w);
            QVERIFY(waitIdle(*w));
            QCOMPARE(Column(*w->list, Status), QStringList({"Converted"}));
            w->close();  // saves the settings
        }
        const QStringList docx = scratch->Docx();
        QCOMPARE(docx.size(), 1);
        QProcess list;
        list.start("unzip", {"-Z1", QDir(scratch->Output()).filePath(docx[0])});
        QVERIFY(list.waitForFinished(30000));
        const QStringList parts = QString::fromUtf8(list.readAllStandardOutput()).split('\n');
        QVERIFY2(!parts.filter(QRegularExpression("^word/fonts/font\\d+\\.odttf$")).isEmpty(), qPrintable(parts.join(' ')));
        auto again = MakeMainWindow(settings);
        QVERIFY(again->option->embedFonts->isChecked());
    }

    void cancelDuringTenPagesKeepsThePagesDone() {
        auto w = MakeMainWindow();
        AddByDialog(*w, log, {scratch->Copy("ten.pdf"), scratch->Copy("alpha.pdf")});
        SetOutputFolder(*w, scratch->Output());
        const RowId id = w->list->idOf(0);
        QList<int> pages;
        connect(w->statusBar, &StatusBar::pageConverted, this, [&](RowId, int page) { pages << page; });
        // "No" to the first question leaves the run going; "OK" during page 3 cancels.
        log.answers = {false, true};
        When(*w, id, Indicator, "10%", [&] { StartRun(*w); });
        When(*w, id, Indicator, "20%", [&] { StartRun(*w); });
        StartRun(*w);
        QVERIFY(waitIdle(*w));
        QCOMPARE(log.questions.size(), 2);
        QCOMPARE(log.questions[0].caption, QString("Lexaro"));
        QVERIFY(log.questions[0].text.startsWith("Stop converting?"));
        QCOMPARE(log.questions[0].acceptButton, QString("Stop Converting"));
        QCOMPARE(log.questions[0].rejectButton, QString("Keep Converting"));
        // The summary: nothing converted, so nothing to open.
        QVERIFY(log.messages.last().text.startsWith("Converting was stopped.\n\n0 converted, 0 failed."));
        QCOMPARE(pages, QList<int>({1, 2, 3}));
        QCOMPARE(Column(*w->list, Status), QStringList({"Cancelled after page 3", "Ready"}));
        QVERIFY(w->list->field(0, OutputFile).isEmpty());
        const QStringList docx = scratch->Docx();
        QCOMPARE(docx.size(), 1);
        QCOMPARE(MarkerSequence(QDir(scratch->Output()).filePath(docx[0])), QList<int>({1, 2, 3}));

        // The cancel is cleared once the run is idle: the next run converts.
        QTRY_VERIFY(!w->statusBar->cancelRequested);
        StartRun(*w);
        QVERIFY(waitIdle(*w));
        QCOMPARE(Column(*w->list, Status), QStringList({"Converted", "Converted"}));
    }

    void closeDuringRunAsksThenClosesWhenIdle() {
        auto w = MakeMainWindow();
        AddByDialog(*w, log, {scratch->Copy("ten.pdf"), scratch->Copy("alpha.pdf")});
        SetOutputFolder(*w, scratch->Output());
        const RowId id = w->list->idOf(0);
        log.answers = {false, true};
        bool closedAtFirst = true;
        When(*w, id, Indicator, "10%", [&] { closedAtFirst = w->close(); });
        When(*w, id, Indicator, "20%", [&] { w->close(); });
        StartRun(*w);
        QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 60000);
        QVERIFY(!closedAtFirst);  // Cancel to the question keeps the window
        QCOMPARE(log.questions.size(), 2);
        QCOMPARE(log.questions[1].caption, QString("Lexaro"));
        QVERIFY(log.questions[1].text.startsWith("Lexaro is converting.\n\nStop converting and quit?"));
        QCOMPARE(log.questions[1].acceptButton, QString("Stop and Quit"));
        QCOMPARE(log.questions[1].rejectButton, QString("Keep Converting"));
        QVERIFY(w->statusBar->isRunIdle());
        QCOMPARE(Column(*w->list, Status), QStringList({"Cancelled after page 3", "Ready"}));
        QCOMPARE(scratch->Docx().size(), 1);
        QCOMPARE(MarkerSequence(QDir(scratch->Output()).filePath(scratch->Docx()[0])), QList<int>({1, 2, 3}));
    }

    void closeWhenIdleClosesAtOnce() {
        auto w = MakeMainWindow();
        QVERIFY(w->close());
        QVERIFY(log.questions.isEmpty());
    }

    void unusableOutputFolderConvertsNothing() {
        auto w = MakeMainWindow();
        AddByDialog(*w, log, {scratch->Copy("alpha.pdf")});
        QFile blocker(scratch->dir.filePath("plain-file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        SetOutputFolder(*w, blocker.fileName() + "/sub");
        StartRun(*w);
        QCOMPARE(log.messages.size(), 1);
        QCOMPARE(log.messages[0].caption, QString("Lexaro"));
        QVERIFY(log.messages[0].text.contains(blocker.fileName() + "/sub"));
        QVERIFY(w->statusBar->isRunIdle());
        QCOMPARE(w->statusBar->convert->text(), QString("Convert"));
        QCOMPARE(w->list->field(0, Status), QString("Ready"));
    }

    void emptyRangeIsSkippedAndTheRunGoesOn() {
        auto w = MakeMainWindow();
        AddByDialog(*w, log, {scratch->Copy("ten.pdf"), scratch->Copy("alpha.pdf")});
        w->list->setField(0, PageRange, "12-3");
        SetOutputFolder(*w, scratch->Output());
        StartRun(*w);
        QVERIFY(waitIdle(*w));
        QCOMPARE(Column(*w->list, Status), QStringList({"Skipped", "Converted"}));
        QCOMPARE(w->list->rowReason(0), QString("The page range \u201c12-3\u201d selects no page of this file."));
        QCOMPARE(scratch->Docx().size(), 1);
    }

    void finishWithoutFileIsNoSuccess() {
        auto w = MakeMainWindow();
        AddByDialog(*w, log, {scratch->Copy("ten.pdf")});
        SetOutputFolder(*w, scratch->Output());
        // The output folder and the working folders in it vanish mid-run.
        When(*w, w->list->idOf(0), Indicator, "30%", [&] { QDir(scratch->Output()).removeRecursively(); });
        StartRun(*w);
        QVERIFY(waitIdle(*w));
        QCOMPARE(w->list->field(0, Status), QString("Failed"));
        QCOMPARE(w->list->rowReason(0), QString("The .docx could not be written into the output folder."));
        QVERIFY(w->list->field(0, OutputFile).isEmpty());
    }

    void rowsRemovedOrAddedDuringRunKeepTheirTexts() {
        auto w = MakeMainWindow();
        AddByDialog(*w, log, {scratch->Copy("alpha.pdf"), scratch->Copy("ten.pdf"), scratch->Copy("charlie.pdf")});
        SetOutputFolder(*w, scratch->Output());
        const RowId ten = w->list->idOf(1);
        const QString late = scratch->Copy("bravo.pdf");
        When(*w, ten, Indicator, "30%", [&] {
            w->list->selectOnly(0);  // alpha, already converted
            QTest::mouseClick(w->statusBar->remove, Qt::LeftButton);
            AddByDialog(*w, log, {late});
        });
        StartRun(*w);
        QVERIFY(waitIdle(*w));
        QCOMPARE(Column(*w->list, FileName), QStringList({"ten.pdf", "charlie.pdf", "bravo.pdf"}));
        QCOMPARE(Column(*w->list, Status), QStringList({"Converted", "Converted", "Ready"}));
        QCOMPARE(Column(*w->list, Indicator), QStringList({"100%", "100%", "0%"}));
        QVERIFY(w->list->field(0, OutputFile).contains("ten-["));
        QVERIFY(w->list->field(1, OutputFile).contains("charlie-["));
    }

    // Every change of a row reaches the screen without any pointer event:
    // each field change is followed by a repaint covering the whole row
    // (most fields live in hidden columns, whose own cells are never painted).
    void rowsRepaintFromProgressAlone() {
        auto w = MakeMainWindow();
        AddByDialog(*w, log, {scratch->Copy("ten.pdf")});
        SetOutputFolder(*w, scratch->Output());
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        RepaintWatch watch(w->list->viewport());
        QStringList changed;
        connect(w->list, &FileList::fieldChanged, this, [&](RowId id, int column, const QString& text) {
            const QRect cell = w->list->visualRect(w->list->model()->index(w->list->rowOf(id), 0));
            watch.expect(QRect(0, cell.y(), w->list->viewport()->width(), cell.height()));
            changed << QString::number(column) + ":" + text;
        });
        StartRun(*w);
        QVERIFY(waitIdle(*w));
        QTRY_COMPARE(watch.unpainted(), 0);
        QVERIFY(changed.contains(QString::number(Indicator) + ":50%"));
        QVERIFY(changed.contains(QString::number(Status) + ":Converted"));
        QVERIFY(watch.checked() >= 12);
    }

    // Cancel stops the file at the next page; each row then says what
    // happened: done, cancelled after its last page, or untouched and ready.
    void cancelReportsEveryRowAndStopsWithinAPage() {
        auto w = MakeMainWindow();
        AddByDialog(*w, log, {scratch->Copy("alpha.pdf"), scratch->Copy("ten.pdf"), scratch->Copy("charlie.pdf")});
        SetOutputFolder(*w, scratch->Output());
        const RowId ten = w->list->idOf(1);
        bool confirmed = false;
        QList<int> afterConfirming;
        connect(w->statusBar, &StatusBar::pageConverted, this, [&](RowId id, int page) {
            if (id == ten && confirmed) afterConfirming << page;
        });
        When(*w, ten, Indicator, "40%", [&] {  // just before page 5
            StartRun(*w);
            confirmed = true;
        });
        StartRun(*w);
        QVERIFY(waitIdle(*w));
        QVERIFY(confirmed);
        QCOMPARE(afterConfirming, QList<int>({5}));  // the page under way, no further
        QCOMPARE(Column(*w->list, Status), QStringList({"Converted", "Cancelled after page 5", "Ready"}));
        QCOMPARE(Column(*w->list, Indicator), QStringList({"100%", "40%", "0%"}));
        const QStringList docx = scratch->Docx();
        QCOMPARE(docx.size(), 2);  // alpha's and the partial one; nothing for charlie
        for (const QString& name : docx) QVERIFY2(!name.startsWith("charlie"), qPrintable(name));
        const QString partial = docx.filter("ten-").value(0);
        QCOMPARE(MarkerSequence(QDir(scratch->Output()).filePath(partial)), QList<int>({1, 2, 3, 4, 5}));
        QCOMPARE(QDir(scratch->Output()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
        QVERIFY(log.questions.last().text.startsWith("Converting was stopped.\n\n1 converted, 0 failed."));
    }

    // Convert converts only the rows not done yet; removing the row being
    // converted stops its conversion and leaves nothing of it behind.
    void convertSkipsDoneRowsAndRemovingTheConvertingRowStopsIt() {
        auto w = MakeMainWindow();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        AddByDialog(*w, log, {scratch->Copy("alpha.pdf")});
        SetOutputFolder(*w, scratch->Output());
        StartRun(*w);
        QVERIFY(waitIdle(*w));
        QCOMPARE(scratch->Docx().size(), 1);

        AddByDialog(*w, log, {scratch->Copy("ten.pdf"), scratch->Copy("charlie.pdf")});
        const RowId ten = w->list->idOf(1), charlie = w->list->idOf(2);
        QList<RowId> started;
        connect(w->list, &FileList::fieldChanged, this, [&](RowId id, int column, const QString& text) {
            if (column == Status && text == "Converting") started << id;
        });
        QList<int> tenPages;
        connect(w->statusBar, &StatusBar::pageConverted, this, [&](RowId id, int page) {
            if (id == ten) tenPages << page;
        });
        When(*w, ten, Indicator, "30%", [&] {
            w->list->selectOnly(1);
            QTest::keyClick(w->list, Qt::Key_Delete);
        });
        StartRun(*w);
        QVERIFY(waitIdle(*w));
        QCOMPARE(started, QList<RowId>({ten, charlie}));  // alpha is not converted again
        QVERIFY(tenPages.size() <= 4);
        QCOMPARE(Column(*w->list, FileName), QStringList({"alpha.pdf", "charlie.pdf"}));
        QCOMPARE(Column(*w->list, Status), QStringList({"Converted", "Converted"}));
        const QStringList docx = scratch->Docx();
        QCOMPARE(docx.size(), 2);
        QCOMPARE(docx.filter("ten-").size(), 0);
        QCOMPARE(QDir(scratch->Output()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());

        // With every row done, Convert says so and starts nothing.
        log.messages.clear();
        StartRun(*w);
        QVERIFY(w->statusBar->isRunIdle());
        QCOMPARE(log.messages.size(), 1);
        QCOMPARE(log.messages[0].text, QString("Every file in the list is converted already."));
    }

    // A quit request (the single-instance channel) closes like the user's
    // close, without asking: the run stops at its next page first.
    void quitRequestDuringARunStopsItAndCloses() {
        auto w = MakeMainWindow();
        AddByDialog(*w, log, {scratch->Copy("ten.pdf"), scratch->Copy("alpha.pdf")});
        SetOutputFolder(*w, scratch->Output());
        bool accepted = false;
        When(*w, w->list->idOf(0), Indicator, "20%", [&] { accepted = w->requestQuit(); });
        StartRun(*w);
        QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 60000);
        QVERIFY(accepted);
        QVERIFY(log.questions.isEmpty());  // no question, and no summary
        QCOMPARE(Column(*w->list, Status), QStringList({"Cancelled after page 3", "Ready"}));
    }

    void destroyingTheWindowDuringARunEndsIt() {
        auto w = MakeMainWindow();
        AddByDialog(*w, log, {scratch->Copy("ten.pdf")});
        SetOutputFolder(*w, scratch->Output());
        StartRun(*w);
        QTRY_VERIFY(w->list->field(0, Indicator) != "0%");
        w.reset();  // stops the run at its next page and joins its threads
        // The stopped file is packaged like a cancel, and its working folders go.
        QCOMPARE(scratch->Docx().size(), 1);
        QCOMPARE(QDir(scratch->Output()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    }
};

QTEST_MAIN(RunTest)
#include "RunTest.moc"
