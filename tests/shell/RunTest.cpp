// The conversion run: statuses and progress, a file that went missing,
// cancel, close while converting, bad output folders, rows that move.
#include <QCheckBox>
#include <signal.h>

#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QPaintEvent>
#include <QProcess>

#include "ShellTestSupport.h"
#include "StopSignals.h"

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

    void runUntilSignalled(const QString& output) {
        auto w = MakeMainWindow();
        endOnStopSignals(*w);
        AddByDialog(*w, log, {qEnvironmentVariable("LEXARO_SIGNAL_PDF")});
        SetOutputFolder(*w, output);
        StartRun(*w);
        QTest::qWait(300000);  // the signal ends the process long before
        QFAIL("not stopped by the signal");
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
            // The window's dated name, without brackets.
            const QRegularExpression dated("^" + QRegularExpression::escape(QFileInfo(w->list->field(r, File)).completeBaseName()) +
                                           " \\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d\\.docx$");
            QVERIFY2(dated.match(QFileInfo(dst).fileName()).hasMatch(), qPrintable(dst));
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
        // "Keep Converting" to the first question leaves the run going; "Stop
        // and Keep Pages" during page 3 stops it and keeps pages 1-3.
        log.choiceAnswers = {2, 1};
        When(*w, id, Indicator, "10%", [&] { StartRun(*w); });
        When(*w, id, Indicator, "20%", [&] { StartRun(*w); });
        StartRun(*w);
        QVERIFY(waitIdle(*w));
        QCOMPARE(log.choices.size(), 2);
        QCOMPARE(log.choices[0].caption, QString("Lexaro"));
        QVERIFY(log.choices[0].text.startsWith("Stop converting?"));
        QCOMPARE(log.choices[0].acceptButton, QString("Stop Converting|Stop and Keep Pages|Keep Converting"));
        QCOMPARE(log.icons[0], PromptIcon::Warning);
        QCOMPARE(pages, QList<int>({1, 2, 3}));
        QCOMPARE(Column(*w->list, Status), QStringList({"Cancelled after page 3", "Ready"}));
        const QStringList docx = scratch->Docx();
        QCOMPARE(docx.size(), 1);
        // The kept file says it is partial, and the summary names it.
        QVERIFY2(docx[0].startsWith("ten ") && docx[0].endsWith(" (pages 1-3 of 10).docx"), qPrintable(docx[0]));
        QCOMPARE(w->list->field(0, OutputFile), QDir(scratch->Output()).filePath(docx[0]));
        QCOMPARE(log.messages.last().text, "Stopped: ten.pdf after page 3; the pages done are in \u201c" + docx[0] +
                                               "\u201d.\n\n0 converted, 0 failed.");
        QCOMPARE(MarkerSequence(QDir(scratch->Output()).filePath(docx[0])), QList<int>({1, 2, 3}));

        // The cancel is cleared once the run is idle: the next run converts.
        QTRY_VERIFY(!w->statusBar->cancelRequested);
        StartRun(*w);
        QVERIFY(waitIdle(*w));
        QCOMPARE(Column(*w->list, Status), QStringList({"Converted", "Converted"}));
    }

    // While "Stop converting?" is open the run waits between pages; "Stop
    // Converting" (the default) keeps nothing of the file.
    void stopQuestionPausesTheRunAndStopKeepsNothing() {
        auto w = MakeMainWindow();
        AddByDialog(*w, log, {scratch->Copy("ten.pdf")});
        SetOutputFolder(*w, scratch->Output());
        const RowId id = w->list->idOf(0);
        QList<int> pages;
        connect(w->statusBar, &StatusBar::pageConverted, this, [&](RowId, int page) { pages << page; });
        // The page under way when the question opened may still finish (and
        // one already done may report late); after that, nothing moves.
        int pagesWhileAsked = -1;
        auto spin = [](int ms) {
            QEventLoop loop;
            QTimer::singleShot(ms, &loop, &QEventLoop::quit);
            loop.exec();
        };
        log.whileAsked = [&] {
            spin(1000);
            const int settled = pages.size();
            spin(1500);
            pagesWhileAsked = pages.size() - settled;
        };
        // Asked from the event loop, as a click is, not from inside a row update.
        When(*w, id, Indicator, "20%", [&] { QTimer::singleShot(0, this, [&] { StartRun(*w); }); });
        StartRun(*w);
        QVERIFY(waitIdle(*w));
        QVERIFY(pagesWhileAsked >= 0);
        QCOMPARE(pagesWhileAsked, 0);
        QCOMPARE(w->list->field(0, Status), QString("Cancelled after page %1").arg(pages.last()));
        QCOMPARE(log.messages.last().text,
                 QString("Stopped: ten.pdf after page %1 (nothing kept).\n\n0 converted, 0 failed.").arg(pages.last()));
        QCOMPARE(scratch->Docx(), QStringList());
        QCOMPARE(QDir(scratch->Output()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        QVERIFY(w->list->field(0, OutputFile).isEmpty());
    }

    // A stop given while a scanned page is being read gives that page up at
    // once, not after its seconds of recognition: the one-page file stays as
    // it was (Ready, nothing written) instead of ending converted.
    void stopDuringRecognitionGivesThePageUp() {
        const QString scan = scratch->dir.filePath("scan.pdf");
        QVERIFY(MakeScannedPdf(scan, 1));
        auto w = MakeMainWindow();
        AddByDialog(*w, log, {scan});
        SetOutputFolder(*w, scratch->Output());
        const RowId id = w->list->idOf(0);
        QElapsedTimer reading;
        When(*w, id, Status, "Recognising page 1", [&] {
            reading.start();
            // Well into the page's recognition (seconds long), as a click comes.
            QTimer::singleShot(300, this, [&] { StartRun(*w); });
        });
        StartRun(*w);
        QVERIFY(waitIdle(*w));
        QVERIFY(reading.isValid());
        QCOMPARE(log.choices.size(), 1);
        QCOMPARE(w->list->field(0, Status), QString("Ready"));
        QCOMPARE(scratch->Docx(), QStringList());
        QCOMPARE(QDir(scratch->Output()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        qInfo("stopped %lld ms after the page's recognition began", static_cast<long long>(reading.elapsed()));
    }

    // The panel's text recognition choice reaches the run and is remembered:
    // Off leaves a scan a picture, Every page reads a page with text of its own.
    void recognitionChoiceIsPassedToTheRunAndRemembered() {
        const QString scan = scratch->dir.filePath("scan.pdf");
        QVERIFY(MakeScannedPdf(scan, 1));
        QTemporaryDir settings;
        auto statusesOf = [this](MainWindow& w) {
            auto seen = std::make_shared<QStringList>();
            connect(w.list, &FileList::fieldChanged, this, [seen](RowId, int column, const QString& text) {
                if (column == Status) *seen << text;
            });
            return seen;
        };
        {
            auto w = MakeMainWindow(settings.path());
            QCOMPARE(w->option->recognitionKey(), QString("auto"));  // the default
            AddByDialog(*w, log, {scan});
            SetOutputFolder(*w, scratch->Output());
            w->option->selectRecognition("off");
            const auto seen = statusesOf(*w);
            StartRun(*w);
            QVERIFY(waitIdle(*w));
            QCOMPARE(w->list->field(0, Status), QString("Converted"));
            QVERIFY2(!seen->join("|").contains("Recognising"), qPrintable(seen->join("|")));
            QVERIFY(!DocumentText(w->list->field(0, OutputFile)).contains("quick brown"));
            QVERIFY(w->close());
        }
        {
            auto w = MakeMainWindow(settings.path());
            QCOMPARE(w->option->recognitionKey(), QString("off"));
            w->option->selectRecognition("force");
            AddByDialog(*w, log, {scratch->Copy("alpha.pdf")});
            SetOutputFolder(*w, scratch->Output());
            const auto seen = statusesOf(*w);
            StartRun(*w);
            QVERIFY(waitIdle(*w));
            QCOMPARE(w->list->field(0, Status), QString("Converted"));
            QVERIFY2(seen->contains("Recognising page 1"), qPrintable(seen->join("|")));
            QVERIFY(w->close());
        }
        QCOMPARE(MakeMainWindow(settings.path())->option->recognitionKey(), QString("force"));
    }

    // A scanned page that cannot be read converts as its picture, and the
    // row and the summary say so instead of a plain "Converted".
    void aPageThatCannotBeReadIsReported() {
        const QString huge = scratch->dir.filePath("huge.pdf");
        QVERIFY(MakeScannedPdf(huge, 1, 150, 20));  // 150 inches wide: no usable resolution
        auto w = MakeMainWindow();
        AddByDialog(*w, log, {huge, scratch->Copy("alpha.pdf")});
        SetOutputFolder(*w, scratch->Output());
        StartRun(*w);
        QVERIFY(waitIdle(*w));
        QCOMPARE(Column(*w->list, Status), QStringList({"Converted", "Converted"}));
        const QString why = "page 1 could not be read (the page is too large to be read); it is in the document as a picture.";
        QCOMPARE(w->list->rowReason(0), "P" + why.mid(1));
        QCOMPARE(w->list->rowReason(1), QString());
        QVERIFY(!log.questions.isEmpty());
        QVERIFY2(log.questions.last().text.endsWith("2 converted, 0 failed.\n\nhuge.pdf: " + why),
                 qPrintable(log.questions.last().text));
        QVERIFY(QFileInfo(w->list->field(0, OutputFile)).isFile());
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
        QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 60000);  // at once, before the run has ended
        QVERIFY(waitIdle(*w));
        QVERIFY(!closedAtFirst);  // Cancel to the question keeps the window
        QCOMPARE(log.questions.size(), 2);
        QCOMPARE(log.questions[1].caption, QString("Lexaro"));
        QVERIFY(log.questions[1].text.startsWith("Lexaro is converting.\n\nStop converting and quit?"));
        QCOMPARE(log.questions[1].acceptButton, QString("Stop and Quit"));
        QCOMPARE(log.questions[1].rejectButton, QString("Keep Converting"));
        QVERIFY(w->statusBar->isRunIdle());
        // Page 3 was under way: given up, since nothing is kept.
        QCOMPARE(Column(*w->list, Status), QStringList({"Cancelled after page 2", "Ready"}));
        QCOMPARE(scratch->Docx(), QStringList());  // a stopped file leaves nothing under a normal name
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

    void wrongRangeStartsNoRun() {
        auto w = MakeMainWindow();
        AddByDialog(*w, log, {scratch->Copy("ten.pdf"), scratch->Copy("alpha.pdf")});
        w->list->setField(0, PageRange, "12-3");
        SetOutputFolder(*w, scratch->Output());
        StartRun(*w);
        QVERIFY(waitIdle(*w));
        QCOMPARE(Column(*w->list, Status), QStringList({"Ready", "Ready"}));
        QVERIFY(log.messages.last().text.contains("ten.pdf: The page range part \u201c12-3\u201d runs backwards"));
        QCOMPARE(scratch->Docx().size(), 0);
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
        // The first failed write stops the file and names its cause.
        QCOMPARE(w->list->rowReason(0),
                 QString("The .docx could not be written (the output folder was removed during the conversion)."));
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
        QVERIFY(w->list->field(0, OutputFile).contains("/ten 20"));
        QVERIFY(w->list->field(1, OutputFile).contains("/charlie 20"));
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

    // Cancel stops the file at once, giving up the page under way (nothing of
    // the file is kept); each row then says what happened: done, cancelled
    // after its last page done, or untouched and ready.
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
        QCOMPARE(afterConfirming, QList<int>());  // not even the page under way
        QCOMPARE(Column(*w->list, Status), QStringList({"Converted", "Cancelled after page 4", "Ready"}));
        QCOMPARE(Column(*w->list, Indicator), QStringList({"100%", "40%", "0%"}));
        const QStringList docx = scratch->Docx();
        QCOMPARE(docx.size(), 1);  // alpha's; nothing of the stopped file, nothing for charlie
        QVERIFY2(docx[0].startsWith("alpha "), qPrintable(docx[0]));
        QCOMPARE(QDir(scratch->Output()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
        QVERIFY(log.questions.last().text.startsWith("Stopped: ten.pdf after page 4 (nothing kept).\n\n1 converted, 0 failed."));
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
        QVERIFY(waitIdle(*w));
        QVERIFY(accepted);
        QVERIFY(log.questions.isEmpty());  // no question, and no summary
        // Page 3 was under way: given up, since nothing is kept.
        QCOMPARE(Column(*w->list, Status), QStringList({"Cancelled after page 2", "Ready"}));
    }

    // Killed by a catchable signal during a run, the program ends by that
    // signal and leaves neither the working folder of the file under way nor
    // a .docx of its first pages. The run happens in a copy of this test
    // started with LEXARO_SIGNAL_RUN naming its output folder.
    void aStopSignalDuringARunLeavesNothing() {
        const QString childOutput = qEnvironmentVariable("LEXARO_SIGNAL_RUN");
        if (!childOutput.isEmpty()) return runUntilSignalled(childOutput);
        const QString big = scratch->dir.filePath("big.pdf");
        QStringList args{"--empty", "--pages"};
        for (int i = 0; i < 20; ++i) args << Fixture("ten.pdf");
        args << "--" << big;
        QCOMPARE(QProcess::execute("qpdf", args), 0);
        for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
            const QString output = scratch->dir.filePath(QString("out%1").arg(sig));
            const QString tmp = scratch->dir.filePath(QString("tmp%1").arg(sig));
            QDir().mkpath(output);
            QDir().mkpath(tmp);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("LEXARO_SIGNAL_RUN", output);
            env.insert("LEXARO_SIGNAL_PDF", big);
            env.insert("TMPDIR", tmp);
            QProcess child;
            child.setProcessEnvironment(env);
            child.start(QCoreApplication::applicationFilePath(), {"aStopSignalDuringARunLeavesNothing"});
            QVERIFY(child.waitForStarted());
            const QDir::Filters all = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
            QTRY_VERIFY_WITH_TIMEOUT(!QDir(output).entryList({".lexaro-*"}, all).isEmpty(), 60000);
            QTest::qWait(300);  // into the pages
            ::kill(child.processId(), sig);
            QVERIFY(child.waitForFinished(60000));
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);  // ended by the signal, not by an exit code
            QCOMPARE(QDir(output).entryList(all), QStringList());
            // Poppler's data folder of the process goes too (the test's own scratch folders stay).
            QCOMPARE(QDir(tmp).entryList({"lexaro-*"}, all), QStringList());
        }
    }

    void destroyingTheWindowDuringARunEndsIt() {
        auto w = MakeMainWindow();
        AddByDialog(*w, log, {scratch->Copy("ten.pdf")});
        SetOutputFolder(*w, scratch->Output());
        StartRun(*w);
        QTRY_VERIFY(w->list->field(0, Indicator) != "0%");
        w.reset();  // stops the run at its next page and joins its threads
        // A file stopped part-way leaves nothing (one that was finished before
        // the window went is whole), and its working folders go.
        const QStringList docx = scratch->Docx();
        QVERIFY(docx.size() <= 1);
        if (!docx.isEmpty())
            QCOMPARE(MarkerSequence(QDir(scratch->Output()).filePath(docx[0])), QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
        QCOMPARE(QDir(scratch->Output()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    }
};

QTEST_MAIN(RunTest)
#include "RunTest.moc"
