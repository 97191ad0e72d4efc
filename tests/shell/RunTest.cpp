// The conversion run: statuses and progress, a file that went missing,
// cancel, close while converting, bad output folders, rows that move.
#include <QLineEdit>

#include "ShellTestSupport.h"

using namespace lexaro;
using namespace lexaro::test;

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
        QCOMPARE(Column(*w->list, Status), QStringList({"Success!", "Init err!", "Success!"}));
        QCOMPARE(statuses, QStringList({"Converting", "Success!", "Converting", "Init err!", "Converting", "Success!"}));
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
        QCOMPARE(log.questions[0].caption, QString("Warning"));
        QCOMPARE(log.questions[0].text, QString("Are you sure to cancel?"));
        QCOMPARE(pages, QList<int>({1, 2, 3}));
        QCOMPARE(Column(*w->list, Status), QStringList({"Cancel!", "Ready!"}));
        QVERIFY(w->list->field(0, OutputFile).isEmpty());
        const QStringList docx = scratch->Docx();
        QCOMPARE(docx.size(), 1);
        QCOMPARE(MarkerSequence(QDir(scratch->Output()).filePath(docx[0])), QList<int>({1, 2, 3}));

        // The cancel is cleared once the run is idle: the next run converts.
        QTRY_VERIFY(!w->statusBar->cancelRequested);
        StartRun(*w);
        QVERIFY(waitIdle(*w));
        QCOMPARE(Column(*w->list, Status), QStringList({"Success!", "Success!"}));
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
        QCOMPARE(log.questions[1].text, QString("It's conveting now, Do you want to Exit now?\nClick ok to exit"));
        QVERIFY(w->statusBar->isRunIdle());
        QCOMPARE(Column(*w->list, Status), QStringList({"Cancel!", "Ready!"}));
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
        QCOMPARE(w->list->field(0, Status), QString("Ready!"));
    }

    void emptyRangeIsSkippedAndTheRunGoesOn() {
        auto w = MakeMainWindow();
        AddByDialog(*w, log, {scratch->Copy("ten.pdf"), scratch->Copy("alpha.pdf")});
        w->list->setField(0, PageRange, "12-3");
        SetOutputFolder(*w, scratch->Output());
        StartRun(*w);
        QVERIFY(waitIdle(*w));
        QCOMPARE(Column(*w->list, Status), QStringList({"Skipped!", "Success!"}));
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
        QCOMPARE(w->list->field(0, Status), QString("Save err!"));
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
        QCOMPARE(Column(*w->list, Status), QStringList({"Success!", "Success!", "Ready!"}));
        QCOMPARE(Column(*w->list, Indicator), QStringList({"100%", "100%", "0%"}));
        QVERIFY(w->list->field(0, OutputFile).contains("ten-["));
        QVERIFY(w->list->field(1, OutputFile).contains("charlie-["));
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
