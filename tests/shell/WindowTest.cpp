// The main window: adding files by dialog and drop, duplicates, removing,
// the placeholder, the context menu, the options panel.
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLocalSocket>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProcess>

#include "DocumentProbe.h"
#include "EmptyListView.h"
#include "RowPainter.h"
#include "ShellTestSupport.h"
#include "SingleInstance.h"

using namespace lexaro;
using namespace lexaro::test;

class WindowTest : public QObject {
    Q_OBJECT
    PromptLog log;
    Scratch scratch;

    void Drop(MainWindow& w, const QStringList& paths) {
        QMimeData mime;
        QList<QUrl> urls;
        for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
        mime.setUrls(urls);
        const int rowsBefore = w.list->rowCount();
        const QPointF pos(100, 100);
        QDragEnterEvent enter(pos.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(pos, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(w.list->rowCount(), rowsBefore);  // the files are probed once the drop is over
        QCoreApplication::processEvents();
    }

private slots:
    void initTestCase() { setlocale(LC_NUMERIC, "C"); }
    void init() {
        log = PromptLog();
        log.Install();
    }
    void cleanupTestCase() { resetPrompts(); }

    void startsEmptyWithFileControlsOff() {
        auto w = MakeMainWindow();
        QVERIFY(w->startedUp());
        QCOMPARE(w->windowTitle(), QString("Lexaro"));
        QVERIFY(w->placeholder->isVisible());
        QVERIFY(!w->list->isVisible());
        QVERIFY(w->option->isVisible());
        QVERIFY(w->statusBar->addFiles->isEnabled());
        for (QWidget* c : std::initializer_list<QWidget*>{w->statusBar->convert, w->statusBar->remove,
                                                         w->statusBar->cleanAll, w->statusBar->toggle,
                                                         w->option->browse, w->option->rangeEdit,
                                                         w->option->allPages, w->option->outputEdit})
            QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
        QVERIFY(w->option->outputEdit->text().endsWith("/Velmora Software"));
        QVERIFY(w->option->allPages->isChecked());
        QVERIFY(log.messages.isEmpty());
    }

    void missingZipLibraryStopsTheStart() {
        QTemporaryDir emptyAppFolder;
        MainWindow w(emptyAppFolder.path().toStdString() + "/");
        QVERIFY(!w.startedUp());
        QCOMPARE(log.messages.size(), 1);
        QCOMPARE(log.messages[0].caption, QString("Lexaro"));
        QCOMPARE(log.messages[0].text, QString("Can't load Kelpra.dll! \nProgram will exit! "));
    }

    void addsByDialogWithRowTextsAndSelection() {
        auto w = MakeMainWindow();
        const QString a = scratch.Copy("alpha.pdf"), c = scratch.Copy("charlie.pdf");
        log.filesToChoose = {a, c};
        QTest::mouseClick(w->placeholder->addFiles, Qt::LeftButton);  // the placeholder's button adds too
        QCOMPARE(w->list->rowCount(), 2);
        QCOMPARE(Column(*w->list, FileName), QStringList({"alpha.pdf", "charlie.pdf"}));
        QCOMPARE(Column(*w->list, PageCount), QStringList({"1", "3"}));
        QCOMPARE(Column(*w->list, File), QStringList({a, c}));
        for (int r = 0; r < 2; ++r) {
            QCOMPARE(w->list->field(r, FileSize), SizeOf(r == 0 ? a : c));
            QCOMPARE(w->list->field(r, PageRange), QString("All Pages"));
            QCOMPARE(w->list->field(r, Indicator), QString("0%"));
            QCOMPARE(w->list->field(r, Format), QString("docx"));
            QCOMPARE(w->list->field(r, Status), QString("Ready!"));
            QVERIFY(w->list->field(r, OutputFile).isEmpty());
            QVERIFY(w->list->field(r, Password).isEmpty());
        }
        QCOMPARE(w->list->selectedRows(), QList<int>({1}));
        QCOMPARE(w->option->infoLabel, "3 Pages," + SizeOf(c));  // a space after the dialog
        QCOMPARE(w->option->nameLabel, QString("charlie.pdf"));
        QVERIFY(!w->placeholder->isVisible());
        QVERIFY(w->list->isVisible());
        QVERIFY(w->statusBar->convert->isEnabled());
        QVERIFY(w->option->outputEdit->isEnabled());
        QVERIFY(!w->option->noSelection);
        QVERIFY(log.messages.isEmpty());

        // A cancelled dialog adds nothing.
        log.filesToChoose.clear();
        QTest::mouseClick(w->statusBar->addFiles, Qt::LeftButton);
        QCOMPARE(w->list->rowCount(), 2);
    }

    void duplicatePathGivesOneMessageAndOneRow() {
        auto w = MakeMainWindow();
        const QString a = scratch.Copy("alpha.pdf");
        AddByDialog(*w, log, {a});
        AddByDialog(*w, log, {a});
        QCOMPARE(w->list->rowCount(), 1);
        QCOMPARE(log.messages.size(), 1);
        QCOMPARE(log.messages[0].caption, QString("Lexaro"));
        QCOMPARE(log.messages[0].text,
                 a + "\nhas exist yet\nwe will not add again, click ok to exit this dialog");
        // Another spelling of the path is another path.
        const QString upper = scratch.Copy("alpha.pdf", "ALPHA.PDF");
        AddByDialog(*w, log, {upper});
        QCOMPARE(w->list->rowCount(), 2);
    }

    void dropOfThreePdfsAndOneTextFile() {
        auto w = MakeMainWindow();
        const QString a = scratch.Copy("alpha.pdf"), b = scratch.Copy("bravo.pdf"), t = scratch.Copy("notes.txt"),
                      c = scratch.Copy("charlie.pdf");
        Drop(*w, {a, b, t, c});
        QCOMPARE(Column(*w->list, FileName), QStringList({"alpha.pdf", "bravo.pdf", "charlie.pdf"}));
        QCOMPARE(log.messages.size(), 1);
        QCOMPARE(log.messages[0].caption, QString("Lexaro"));
        QVERIFY(log.messages[0].text.startsWith("Lexaro can't open yet, because it is either not a supported"));
        QCOMPARE(w->list->selectedRows(), QList<int>({2}));
        QCOMPARE(w->option->infoLabel, "3Pages," + SizeOf(c));  // no space after a drop
    }

    void probeRejectsWithoutRow_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty file") << QByteArray() << QString();
        QTest::newRow("three bytes") << QByteArray("%PD") << QString();
        QTest::newRow("text named .pdf") << QByteArray("Hello, this is text.") << QString("Lexaro can't open yet, ");
        QTest::newRow("damaged PDF") << QByteArray("%PDF-1.4\n% nothing else here\n") << QString("PDF file was damaged");
    }
    void probeRejectsWithoutRow() {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        auto w = MakeMainWindow();
        const QString path = scratch.dir.filePath("probe.pdf");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
        f.close();
        const QString fifo = scratch.dir.filePath("pipe.pdf");
        QFile::remove(fifo);
        QCOMPARE(QProcess::execute("mkfifo", {fifo}), 0);
        Drop(*w, {path, scratch.dir.path(), fifo});  // neither a folder nor a pipe can be read
        QCOMPARE(w->list->rowCount(), 0);
        QVERIFY(w->placeholder->isVisible());
        const int expected = message.isEmpty() ? 2 : 3;
        QCOMPARE(log.messages.size(), expected);
        if (!message.isEmpty()) QVERIFY2(log.messages[0].text.startsWith(message), qPrintable(log.messages[0].text));
        QVERIFY(log.messages[expected - 2].text.startsWith("Sorry, Lexaro can't read " + scratch.dir.path() + " yet,"));
        QVERIFY(log.messages[expected - 1].text.startsWith("Sorry, Lexaro can't read " + fifo + " yet,"));
    }

    void sizeTexts() {
        QCOMPARE(fileSizeText(1048576), QString("1024.0 KB"));
        QCOMPARE(fileSizeText(1049600), QString("1.0 MB"));
        QCOMPARE(fileSizeText(1843), QString("1.8 KB"));
    }

    void removeCleanAllAndPlaceholder() {
        auto w = MakeMainWindow();
        AddByDialog(*w, log, {scratch.Copy("alpha.pdf"), scratch.Copy("bravo.pdf"), scratch.Copy("charlie.pdf")});
        w->list->selectOnly(1);
        QTest::mouseClick(w->statusBar->remove, Qt::LeftButton);
        QCOMPARE(Column(*w->list, FileName), QStringList({"alpha.pdf", "charlie.pdf"}));
        QCOMPARE(w->list->selectedRows(), QList<int>({1}));
        QVERIFY(w->list->isVisible());

        // The row's own remove button.
        const QRect button = w->list->buttonRect(0, FileList::RowButton::Remove);
        QTest::mouseClick(w->list->viewport(), Qt::LeftButton, Qt::NoModifier, button.center());
        QCOMPARE(Column(*w->list, FileName), QStringList({"charlie.pdf"}));

        w->list->selectOnly(0);
        QTest::mouseClick(w->statusBar->remove, Qt::LeftButton);
        QCOMPARE(w->list->rowCount(), 0);
        QVERIFY(w->placeholder->isVisible());
        QVERIFY(!w->statusBar->convert->isEnabled());
        QVERIFY(w->option->noSelection);
        QVERIFY(w->option->nameLabel.isEmpty());

        // Adding re-enables; Clean All empties and resets the panel.
        AddByDialog(*w, log, {scratch.Copy("alpha.pdf"), scratch.Copy("bravo.pdf")});
        QVERIFY(w->statusBar->convert->isEnabled());
        QTest::mouseClick(w->option->custom, Qt::LeftButton);
        QVERIFY(w->option->rangeEdit->isEnabled());
        QTest::keyClicks(w->option->rangeEdit, "2");
        QTest::mouseClick(w->statusBar->cleanAll, Qt::LeftButton);
        QCOMPARE(w->list->rowCount(), 0);
        QVERIFY(w->placeholder->isVisible());
        QVERIFY(!w->statusBar->convert->isEnabled());
        QCOMPARE(w->option->rangeEdit->text(), QString("1"));
        QVERIFY(!w->option->rangeEdit->isEnabled());
        QVERIFY(w->option->allPages->isChecked());
        QVERIFY(!w->option->custom->isChecked());
        QVERIFY(log.messages.isEmpty());
    }

    void contextMenuCommands() {
        auto w = MakeMainWindow();
        const QString a = scratch.Copy("alpha.pdf");
        AddByDialog(*w, log, {a, scratch.Copy("bravo.pdf")});
        w->list->setField(1, OutputFile, "/some/where/bravo.docx");
        auto run = [&](int row, int command) {
            std::unique_ptr<QMenu> menu(w->list->buildContextMenu(row, w.get()));
            for (QAction* action : menu->actions())
                if (action->data().toInt() == command) action->trigger();
        };
        QStringList texts;
        std::unique_ptr<QMenu> menu(w->list->buildContextMenu(0, w.get()));
        for (QAction* action : menu->actions()) texts << action->text();
        QCOMPARE(texts, QStringList({"Delete", "", "Open Source File", "Show Source Folder", "Open Output File",
                                     "Show Output Folder"}));

        run(0, kCmdOpenSource);
        run(0, kCmdShowSource);
        run(0, kCmdOpenOutput);  // not converted: nothing happens
        run(1, kCmdOpenOutput);
        run(1, kCmdShowOutput);
        QCOMPARE(log.opened, (QList<QPair<QString, bool>>{
                                 {a, false}, {a, true}, {"/some/where/bravo.docx", false}, {"/some/where/bravo.docx", true}}));
        // The row's own icons do the same.
        log.opened.clear();
        auto click = [&](int row, FileList::RowButton button) {
            QTest::mouseClick(w->list->viewport(), Qt::LeftButton, Qt::NoModifier,
                              w->list->buttonRect(row, button).center());
        };
        click(0, FileList::RowButton::PdfIcon);
        click(0, FileList::RowButton::OutputIcon);  // not converted: nothing
        click(1, FileList::RowButton::OutputIcon);
        click(1, FileList::RowButton::SearchIcon);
        QCOMPARE(log.opened, (QList<QPair<QString, bool>>{
                                 {a, false}, {"/some/where/bravo.docx", false}, {"/some/where/bravo.docx", true}}));

        run(0, kCmdDelete);
        QCOMPARE(Column(*w->list, FileName), QStringList({"bravo.pdf"}));
        run(0, kCmdDelete);
        QVERIFY(w->placeholder->isVisible());
    }

    // The page-range grammar, typed into the panel, stored in the row and
    // followed by a conversion of the ten-page fixture.
    void pageRangeTypedConvertsPages_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QList<int>>("converted");
        QTest::newRow("list and range") << "1,5,3-12" << "1,5,3-12" << QList<int>{1, 5, 3, 4, 5, 6, 7, 8, 9, 10};
        QTest::newRow("backwards range") << "12-3" << "12-3" << QList<int>{};
        QTest::newRow("one-page range") << "5-5" << "5-5" << QList<int>{5};
        QTest::newRow("repeats kept") << "3,1,3" << "3,1,3" << QList<int>{3, 1, 3};
        QTest::newRow("double comma ends") << "1,,4" << "1,,4" << QList<int>{1};
        QTest::newRow("leading comma") << ",4" << ",4" << QList<int>{};
        QTest::newRow("trailing comma") << "4," << "4," << QList<int>{4};
        QTest::newRow("all pages any case") << "  aLL pAGES " << "aLL pAGES" << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        QTest::newRow("no digits") << "abc" << "abc" << QList<int>{1};
        QTest::newRow("leading dash") << "-3" << "-3" << QList<int>{1, 1, 2, 3};
        QTest::newRow("past the end") << "999" << "999" << QList<int>{999};
    }
    void pageRangeTypedConvertsPages() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QList<int>, converted);
        auto w = MakeMainWindow();
        AddByDialog(*w, log, {scratch.Copy("ten.pdf")});
        QTest::mouseClick(w->option->custom, Qt::LeftButton);
        w->option->rangeEdit->clear();
        QTest::keyClicks(w->option->rangeEdit, typed);
        QCOMPARE(w->list->field(0, PageRange), stored);

        QTemporaryDir out;
        SetOutputFolder(*w, out.path());
        QList<int> pages;
        connect(w->statusBar, &StatusBar::pageConverted, this, [&](RowId, int page) { pages << page; });
        StartRun(*w);
        QVERIFY(waitIdle(*w));
        QCOMPARE(pages, converted);
        QCOMPARE(w->list->field(0, Status), QString(converted.isEmpty() ? "Skipped!" : "Success!"));
        // The document holds those pages in that order (past the end: the last page).
        QList<int> inDocument;
        for (int page : converted) inDocument << std::min(page, 10);
        if (!converted.isEmpty()) QCOMPARE(MarkerSequence(w->list->field(0, OutputFile)), inDocument);
        else QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    }

    void rowClickLoadsPanel() {
        auto w = MakeMainWindow();
        AddByDialog(*w, log, {scratch.Copy("alpha.pdf"), scratch.Copy("ten.pdf")});
        w->list->setField(0, PageRange, "all pages");  // only the exact words load as "All Pages"
        const QRect cell = w->list->visualRect(w->list->model()->index(0, 0));
        QTest::mouseClick(w->list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center() + QPoint(60, 0));
        QCOMPARE(w->option->nameLabel, QString("alpha.pdf"));
        QVERIFY(w->option->infoLabel.startsWith("1 Pages,"));
        QVERIFY(w->option->custom->isChecked());
        QCOMPARE(w->option->rangeEdit->text(), QString("all pages"));
        QVERIFY(w->option->rangeEdit->isEnabled());

        // Typing changes only the first selected row.
        w->list->selectAll();
        QTest::keyClicks(w->option->rangeEdit, "x");
        QCOMPARE(Column(*w->list, PageRange), QStringList({"all pagesx", "All Pages"}));

        // "All Pages" with nothing selected picks the last row.
        w->list->clearSelection();
        QTest::mouseClick(w->option->allPages, Qt::LeftButton);
        QCOMPARE(w->list->selectedRows(), QList<int>({1}));
        QCOMPARE(Column(*w->list, PageRange), QStringList({"all pagesx", "All Pages"}));
        QVERIFY(!w->option->custom->isChecked());
    }

    void toggleCollapsesAndExpands() {
        auto w = MakeMainWindow();
        AddByDialog(*w, log, {scratch.Copy("alpha.pdf")});
        const int wide = w->width();
        QTest::mouseClick(w->statusBar->toggle, Qt::LeftButton);
        QVERIFY(!w->option->isVisible());
        QCOMPARE(w->width(), wide - OptionsPanel::kWidth);
        QCOMPARE(w->statusBar->convert->geometry().right() + 10, w->statusBar->toggle->x() - 1);
        QTest::mouseClick(w->statusBar->toggle, Qt::LeftButton);
        QVERIFY(w->option->isVisible());
        QCOMPARE(w->width(), wide);
    }

    void outputFolderBrowseAndReveal() {
        auto w = MakeMainWindow();
        AddByDialog(*w, log, {scratch.Copy("alpha.pdf")});
        log.folderToChoose = scratch.dir.filePath("chosen");
        QTest::mouseClick(w->option->browse, Qt::LeftButton);
        QCOMPARE(w->option->outputEdit->text(), scratch.dir.filePath("chosen") + "/");
        QTest::mouseClick(w->option->reveal, Qt::LeftButton);
        QVERIFY(QFileInfo(scratch.dir.filePath("chosen")).isDir());
        QCOMPARE(log.opened.size(), 1);
        QCOMPARE(log.opened[0].first, scratch.dir.filePath("chosen") + "/");
    }

    void rowDrawingChoices() {
        // Progress bar only strictly between 0% and 100%.
        const QList<QPair<QString, int>> bars{{"0%", -1}, {"1%", 1}, {"50%", 50}, {"99%", 99}, {"100%", -1}, {"", -1}};
        for (const auto& [text, bar] : bars) QCOMPARE(RowPainter::progressOf(text), bar);
        const QList<QPair<QString, QString>> images{{"Ready!", "waiting"},     {"Cancel!", "waiting"},
                                                    {"Success!", "success"},   {"Init err!", "failure"},
                                                    {"Save err!", "failure"},  {"Skipped!", "failure"},
                                                    {" CONVERTING ", "4"}};
        for (const auto& [status, image] : images) QCOMPARE(RowPainter::statusImageName(status, 3), image);
    }

    void formatChangesFirstSelectedRowOrAll() {
        auto w = MakeMainWindow();
        AddByDialog(*w, log, {scratch.Copy("alpha.pdf"), scratch.Copy("bravo.pdf"), scratch.Copy("charlie.pdf")});
        for (int r = 0; r < 3; ++r) w->list->setField(r, Format, "txt");
        w->list->selectAll();
        emit w->option->formatCombo->activated(0);
        QCOMPARE(Column(*w->list, Format), QStringList({"docx", "txt", "txt"}));
        QTest::mouseClick(w->option->applyToAll, Qt::LeftButton);
        QCOMPARE(Column(*w->list, Format), QStringList({"docx", "docx", "docx"}));
    }

    void dropsOnTheListOrPlaceholderReachTheWindow() {
        // Drops go to the nearest widget that accepts them: the main window.
        auto w = MakeMainWindow();
        QVERIFY(w->acceptDrops());
        for (QWidget* child : std::initializer_list<QWidget*>{w->list, w->list->viewport(), w->placeholder, w->option,
                                                              w->statusBar})
            QVERIFY2(!child->acceptDrops(), qPrintable(child->objectName()));
    }

    void secondCopyExitsWithOne() {
        QTemporaryDir runtime;  // the lock and the socket live in the runtime folder
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        QProcess first, second;
        first.setProcessEnvironment(env);
        second.setProcessEnvironment(env);
        first.start(QString(LEXARO_APP_DIR) + "lexaro");
        QVERIFY(first.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(runtime.filePath("tavo pdf convert 20150708143056")), 20000);
        second.start(QString(LEXARO_APP_DIR) + "lexaro");
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 1);
        QCOMPARE(first.state(), QProcess::Running);

        // A copy that died without cleaning up does not block the next start.
        first.kill();
        first.waitForFinished();
        QProcess third, fourth;
        third.setProcessEnvironment(env);
        fourth.setProcessEnvironment(env);
        third.start(QString(LEXARO_APP_DIR) + "lexaro");
        QVERIFY(third.waitForStarted());
        auto lockHolder = [&] {
            QFile lock(runtime.filePath("tavo pdf convert 20150708143056.lock"));
            return lock.open(QIODevice::ReadOnly) ? lock.readLine().trimmed().toLongLong() : 0;
        };
        QTRY_COMPARE_WITH_TIMEOUT(lockHolder(), third.processId(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(runtime.filePath("tavo pdf convert 20150708143056")), 20000);
        fourth.start(QString(LEXARO_APP_DIR) + "lexaro");
        QVERIFY(fourth.waitForFinished(20000));
        QCOMPARE(fourth.exitCode(), 1);
        third.kill();
        third.waitForFinished();
    }

    void firstCopyIsAskedToComeToTheFront() {
        QTemporaryDir runtime;
        SingleInstance first(runtime.path());
        QVERIFY(first.tryBecomeFirst());
        QSignalSpy asked(&first, &SingleInstance::activationRequested);
        QLocalSocket second;
        second.connectToServer(runtime.filePath(SingleInstance::kMarker));
        QVERIFY(second.waitForConnected(5000));
        second.write("activate\n");
        QTRY_COMPARE(asked.count(), 1);

        auto w = MakeMainWindow();
        w->showMinimized();
        w->bringToFront();
        QVERIFY(!w->isMinimized());
        QVERIFY(w->isVisible());
    }

private:
    static QString SizeOf(const QString& path) { return fileSizeText(QFileInfo(path).size()); }
};

QTEST_MAIN(WindowTest)
#include "WindowTest.moc"
