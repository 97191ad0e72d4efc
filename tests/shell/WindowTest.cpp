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
#include <QScrollArea>
#include <QScrollBar>

#include <QAccessible>
#include <QLabel>
#include <QMessageBox>
#include <QThread>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

#include "Application.h"
#include "CaptionBar.h"
#include "DocumentProbe.h"
#include "PictureButton.h"
#include "EmptyListView.h"
#include "SkinComboBox.h"
#include "RowPainter.h"
#include "ShellTestSupport.h"
#include "SingleInstance.h"
#include "StatusBar.h"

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
        // Next to each PDF, as on the command line, until a folder is chosen.
        QCOMPARE(w->option->outputEdit->text(), QString());
        QCOMPARE(w->option->outputEdit->placeholderText(), QString("Next to each PDF"));
        QVERIFY(w->option->allPages->isChecked());
        QVERIFY(log.messages.isEmpty());
    }

    void missingZipLibraryStopsTheStart() {
        QTemporaryDir emptyAppFolder;
        MainWindow w(emptyAppFolder.path().toStdString() + "/");
        QVERIFY(!w.startedUp());
        QCOMPARE(log.messages.size(), 1);
        QCOMPARE(log.messages[0].caption, QString("Lexaro"));
        QCOMPARE(log.messages[0].text, "Lexaro cannot start: the zip library libkelpra.so could not be loaded from " +
                                           emptyAppFolder.path() + "/.");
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
            QCOMPARE(w->list->field(r, Status), QString("Ready"));
            QVERIFY(w->list->field(r, OutputFile).isEmpty());
            QVERIFY(w->list->password(r).isEmpty());
        }
        QCOMPARE(w->list->selectedRows(), QList<int>({1}));
        QCOMPARE(w->option->infoLabel, "3 pages, " + SizeOf(c));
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
        QCOMPARE(log.messages[0].text, QString("Lexaro could not add \u201calpha.pdf\u201d: it is already in the list."));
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
        QCOMPARE(log.messages[0].text, QString("Lexaro could not add \u201cnotes.txt\u201d: it is not a PDF file."));
        QCOMPARE(w->list->selectedRows(), QList<int>({2}));
        QCOMPARE(w->option->infoLabel, "3 pages, " + SizeOf(c));  // the same text as after the dialog
    }

    void probeRejectsWithoutRow_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty file") << QByteArray() << QString("the file is empty");
        QTest::newRow("three bytes") << QByteArray("%PD") << QString("it is not a PDF file");
        QTest::newRow("text named .pdf") << QByteArray("Hello, this is text.") << QString("it is not a PDF file");
        QTest::newRow("damaged PDF") << QByteArray("%PDF-1.4\n% nothing else here\n")
                                     << QString("the PDF file is damaged and could not be repaired");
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
        // One message for the three files, each named with its reason.
        QCOMPARE(log.messages.size(), 1);
        const QString folderName = QFileInfo(scratch.dir.path()).fileName();
        QCOMPARE(log.messages[0].text, "Lexaro could not add 3 files:\n\n\u201cprobe.pdf\u201d: " + message + ".\n\u201c" +
                                           folderName + "\u201d: it is a folder, not a PDF file.\n" +
                                           "\u201cpipe.pdf\u201d: it is not a regular file.");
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
        QCOMPARE(texts, QStringList({"Remove from list", "", "Open PDF", "Show PDF in folder", "Open Word document",
                                     "Show Word document in folder"}));
        // Only a converted row offers its Word document.
        auto enabledOf = [&](int row) {
            std::unique_ptr<QMenu> m(w->list->buildContextMenu(row, w.get()));
            QList<bool> enabled;
            for (QAction* action : m->actions())
                if (!action->isSeparator()) enabled << action->isEnabled();
            return enabled;
        };
        QCOMPARE(enabledOf(0), QList<bool>({true, true, true, false, false}));
        QCOMPARE(enabledOf(1), QList<bool>({true, true, true, true, true}));

        run(0, kCmdOpenSource);
        run(0, kCmdShowSource);
        run(0, kCmdOpenOutput);  // not converted: nothing happens
        run(1, kCmdOpenOutput);
        run(1, kCmdShowOutput);
        QCOMPARE(log.opened, (QList<QPair<QString, bool>>{
                                 {a, false}, {a, true}, {"/some/where/bravo.docx", false}, {"/some/where/bravo.docx", true}}));
        // Each row icon is named where the pointer rests on it.
        QCOMPARE(FileList::buttonName(FileList::RowButton::SearchIcon), QString("Show Word document in folder"));
        QCOMPARE(FileList::buttonName(FileList::RowButton::Remove), QString("Remove from list"));
        // The Menu key opens the current row's menu (its actions by keys).
        w->list->selectOnly(1);
        w->list->setFocus();
        QTimer::singleShot(300, this, [] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                menu->setProperty("seenByTest", true);
                menu->close();
            }
        });
        bool menuSeen = false;
        QTimer probe;
        connect(&probe, &QTimer::timeout, this, [&] {
            if (QApplication::activePopupWidget() && QApplication::activePopupWidget()->objectName() == "listContextMenu")
                menuSeen = true;
        });
        probe.start(20);
        QContextMenuEvent fromKeys(QContextMenuEvent::Keyboard, QPoint(0, 0), w->list->viewport()->mapToGlobal(QPoint(0, 0)));
        QApplication::sendEvent(w->list->viewport(), &fromKeys);
        probe.stop();
        QVERIFY(menuSeen);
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
    // followed by a conversion of the ten-page fixture. A wrong range is shown
    // on the field as it is typed, in the command line's words, and Convert
    // names the row instead of converting anything.
    void pageRangeTypedConvertsPages_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QList<int>>("converted");
        QTest::addColumn<QString>("problem");
        const QString notAPage = "The page range part \u201c%1\u201d is not a page number (from 1) or a range such as 3-12.";
        QTest::newRow("list and open end") << "1,5,3-12" << "1,5,3-12" << QList<int>{1, 5, 3, 4, 5, 6, 7, 8, 9, 10}
                                          << QString();
        QTest::newRow("one-page range") << "5-5" << "5-5" << QList<int>{5} << QString();
        QTest::newRow("repeats kept") << "3,1,3" << "3,1,3" << QList<int>{3, 1, 3} << QString();
        QTest::newRow("far open end") << "9-999" << "9-999" << QList<int>{9, 10} << QString();
        QTest::newRow("all pages any case") << "  aLL pAGES " << "aLL pAGES" << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}
                                            << QString();
        QTest::newRow("backwards range") << "12-3" << "12-3" << QList<int>{}
                                         << "The page range part \u201c12-3\u201d runs backwards (write 3-12).";
        QTest::newRow("no digits") << "abc" << "abc" << QList<int>{} << notAPage.arg("abc");
        QTest::newRow("double comma") << "1,,4" << "1,,4" << QList<int>{} << notAPage.arg("");
        QTest::newRow("leading comma") << ",4" << ",4" << QList<int>{} << notAPage.arg("");
        QTest::newRow("leading dash") << "-3" << "-3" << QList<int>{} << notAPage.arg("-3");
        QTest::newRow("past the end") << "999" << "999" << QList<int>{}
                                      << "The page range part \u201c999\u201d selects no page: the PDF has 10 pages.";
        QTest::newRow("empty") << "" << "" << QList<int>{}
                               << "The page range is empty (write page numbers such as 1,5,3-12, or all).";
    }
    void pageRangeTypedConvertsPages() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QList<int>, converted);
        QFETCH(QString, problem);
        auto w = MakeMainWindow();
        AddByDialog(*w, log, {scratch.Copy("ten.pdf")});
        QTest::mouseClick(w->option->custom, Qt::LeftButton);
        w->option->rangeEdit->selectAll();
        QTest::keyClick(w->option->rangeEdit, Qt::Key_Backspace);  // as a user empties it
        QTest::keyClicks(w->option->rangeEdit, typed);
        QCOMPARE(w->list->field(0, PageRange), stored);
        // The field says at once whether the range is right, and why not.
        QCOMPARE(w->option->rangeProblem->text(), problem);
        QCOMPARE(w->option->rangeEdit->toolTip(), problem);
        QCOMPARE(w->option->rangeEdit->property("invalid").toBool(), !problem.isEmpty());

        QTemporaryDir out;
        SetOutputFolder(*w, out.path());
        QList<int> pages;
        connect(w->statusBar, &StatusBar::pageConverted, this, [&](RowId, int page) { pages << page; });
        const int messagesBefore = log.messages.size();
        StartRun(*w);
        QVERIFY(waitIdle(*w));
        QCOMPARE(pages, converted);
        if (!problem.isEmpty()) {
            QCOMPARE(log.messages.size(), messagesBefore + 1);
            QCOMPARE(log.messages.last().text, "The page range of this file is wrong:\n\nten.pdf: " + problem +
                                                   "\n\nCorrect the range, or choose All Pages.");
            QCOMPARE(w->list->field(0, Status), QString("Ready"));
            QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
            return;
        }
        QCOMPARE(w->list->field(0, Status), QString("Converted"));
        QCOMPARE(MarkerSequence(w->list->field(0, OutputFile)), converted);
    }

    // Fixing the range clears the field's mark; a row whose range was wrong
    // for its own page count is named among several.
    void wrongRangeIsNamedPerRow() {
        auto w = MakeMainWindow();
        AddByDialog(*w, log, {scratch.Copy("ten.pdf"), scratch.Copy("alpha.pdf")});
        w->list->setField(0, PageRange, "2-4");
        w->list->setField(1, PageRange, "2-4");  // alpha has one page
        w->list->selectOnly(0);
        QVERIFY(w->option->rangeProblem->text().isEmpty());
        w->list->selectOnly(1);
        QCOMPARE(w->option->rangeProblem->text(),
                 QString("The page range part \u201c2-4\u201d selects no page: the PDF has 1 page."));
        QTemporaryDir out;
        SetOutputFolder(*w, out.path());
        w->list->selectOnly(0);
        StartRun(*w);
        QVERIFY(waitIdle(*w));
        QVERIFY(log.messages.last().text.contains("alpha.pdf: The page range part"));
        QVERIFY(!log.messages.last().text.contains("ten.pdf"));
        QCOMPARE(w->list->selectedRows(), QList<int>({1}));  // the wrong row is shown
        QCOMPARE(Column(*w->list, Status), QStringList({"Ready", "Ready"}));
        w->option->rangeEdit->selectAll();
        QTest::keyClicks(w->option->rangeEdit, "1");
        QVERIFY(w->option->rangeProblem->text().isEmpty());
        QVERIFY(!w->option->rangeEdit->property("invalid").toBool());
        StartRun(*w);
        QVERIFY(waitIdle(*w));
        QCOMPARE(Column(*w->list, Status), QStringList({"Converted", "Converted"}));
    }

    void rowClickLoadsPanel() {
        auto w = MakeMainWindow();
        AddByDialog(*w, log, {scratch.Copy("alpha.pdf"), scratch.Copy("ten.pdf")});
        w->list->setField(0, PageRange, "all pages");  // only the exact words load as "All Pages"
        const QRect cell = w->list->visualRect(w->list->model()->index(0, 0));
        QTest::mouseClick(w->list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center() + QPoint(60, 0));
        QCOMPARE(w->option->nameLabel, QString("alpha.pdf"));
        QVERIFY(w->option->infoLabel.startsWith("1 page, "));
        QVERIFY(w->option->custom->isChecked());
        QCOMPARE(w->option->rangeEdit->text(), QString("all pages"));
        QVERIFY(w->option->rangeEdit->isEnabled());

        // Typing changes only the row the panel shows, the current one.
        w->list->selectAll();
        QTest::keyClicks(w->option->rangeEdit, "x");
        QCOMPARE(Column(*w->list, PageRange), QStringList({"all pagesx", "All Pages"}));

        // "All Pages" with nothing selected selects the row the panel shows.
        w->list->clearSelection();
        QTest::mouseClick(w->option->allPages, Qt::LeftButton);
        QCOMPARE(w->list->selectedRows(), QList<int>({0}));
        QCOMPARE(Column(*w->list, PageRange), QStringList({"All Pages", "All Pages"}));
        QVERIFY(!w->option->custom->isChecked());
    }

    void toggleCollapsesAndExpands() {
        auto w = MakeMainWindow();
        AddByDialog(*w, log, {scratch.Copy("alpha.pdf")});
        const int wide = w->width();
        QTest::mouseClick(w->statusBar->toggle, Qt::LeftButton);
        QVERIFY(!w->option->isVisible());
        QVERIFY(w->width() < wide);
        QCOMPARE(w->width(), std::max(wide - OptionsPanel::kWidth, w->minimumWidth()));
        QCOMPARE(w->list->width(), w->width() - 2);
        QCOMPARE(w->statusBar->convert->geometry().right() + 10, w->statusBar->toggle->x() - 1);
        // Every bottom button stays visible: Clean All ends before Convert begins.
        QVERIFY(w->statusBar->cleanAll->geometry().right() + 10 < w->statusBar->convert->x());
        QCOMPARE(w->statusBar->toggle->accessibleName().isEmpty() ? w->statusBar->toggle->text() : QString(),
                 QString("Show Options"));
        QTest::mouseClick(w->statusBar->toggle, Qt::LeftButton);
        QVERIFY(w->option->isVisible());
        QCOMPARE(w->width(), wide);
    }

    void outputFolderBrowseAndReveal() {
        auto w = MakeMainWindow();
        AddByDialog(*w, log, {scratch.Copy("alpha.pdf")});
        // Empty: Reveal and Browse start in the current PDF's folder.
        QTest::mouseClick(w->option->reveal, Qt::LeftButton);
        QCOMPARE(log.opened.size(), 1);
        QCOMPARE(log.opened[0].first, scratch.dir.path() + "/");
        log.folderToChoose = scratch.dir.filePath("chosen");
        QTest::mouseClick(w->option->browse, Qt::LeftButton);
        QCOMPARE(log.folderDialogStarts, QStringList({scratch.dir.path() + "/"}));
        QCOMPARE(w->option->outputEdit->text(), scratch.dir.filePath("chosen") + "/");
        QTest::mouseClick(w->option->reveal, Qt::LeftButton);
        QVERIFY(QFileInfo(scratch.dir.filePath("chosen")).isDir());
        QCOMPARE(log.opened.size(), 2);
        QCOMPARE(log.opened[1].first, scratch.dir.filePath("chosen") + "/");
        // The next Browse opens in the folder chosen, not in the working folder.
        log.folderToChoose.clear();
        QTest::mouseClick(w->option->browse, Qt::LeftButton);
        QCOMPARE(log.folderDialogStarts.last(), scratch.dir.filePath("chosen") + "/");
        // Without a file manager Reveal says so, and where the folder is.
        log.shellOpens = false;
        QTest::mouseClick(w->option->reveal, Qt::LeftButton);
        QCOMPARE(log.messages.last().text,
                 "No file manager is set up to open folders. The output folder is:\n\n" + scratch.dir.filePath("chosen") + "/");
    }

    void rowDrawingChoices() {
        // Progress bar only strictly between 0% and 100%.
        const QList<QPair<QString, int>> bars{{"0%", -1}, {"1%", 1}, {"50%", 50}, {"99%", 99}, {"100%", -1}, {"", -1}};
        for (const auto& [text, bar] : bars) QCOMPARE(RowPainter::progressOf(text), bar);
        const QList<QPair<QString, QString>> images{{"Ready", "waiting"},     {"Cancelled after page 3", "waiting"},
                                                    {"Converted", "success"}, {"Failed", "failure"},
                                                    {"Skipped", "failure"},   {"Converting", "4"},
                                                    {"Recognising page 12", "4"}};
        for (const auto& [status, image] : images) QCOMPARE(RowPainter::statusImageName(status, 3), image);
    }

    void formatChangesCurrentRowOrAll() {
        auto w = MakeMainWindow();
        AddByDialog(*w, log, {scratch.Copy("alpha.pdf"), scratch.Copy("bravo.pdf"), scratch.Copy("charlie.pdf")});
        for (int r = 0; r < 3; ++r) w->list->setField(r, Format, "txt");
        w->list->selectOnly(1);
        w->list->selectAll();
        emit w->option->formatCombo->activated(0);
        QCOMPARE(Column(*w->list, Format), QStringList({"txt", "docx", "txt"}));
        QTest::mouseClick(w->option->applyToAll, Qt::LeftButton);
        QCOMPARE(Column(*w->list, Format), QStringList({"docx", "docx", "docx"}));
    }

    // Both Word layouts in the format box; the editable one converts with
    // flowing paragraphs (a right indent on each), new rows take the last
    // choice, and a restart keeps it.
    void editableLayoutIsChosenConvertedAndRemembered() {
        QTemporaryDir config;
        QTemporaryDir out;
        {
            auto w = MakeMainWindow(config.path());
            QComboBox* combo = w->option->formatCombo;
            QCOMPARE(combo->count(), 2);
            QCOMPARE(combo->itemText(0), QString("Word document, exact layout (.docx)"));
            QCOMPARE(combo->itemText(1), QString("Word document, editable layout (.docx)"));
            AddByDialog(*w, log, {scratch.Copy("alpha.pdf")});
            w->list->selectOnly(0);
            emit combo->activated(1);
            QCOMPARE(w->list->field(0, Format), QString("docx-flow"));
            AddByDialog(*w, log, {scratch.Copy("bravo.pdf")});
            QCOMPARE(Column(*w->list, Format), QStringList({"docx-flow", "docx-flow"}));
            w->list->selectOnly(1);
            emit combo->activated(0);
            QCOMPARE(Column(*w->list, Format), QStringList({"docx-flow", "docx"}));
            w->list->selectOnly(0);
            QCOMPARE(combo->currentIndex(), 1);
            SetOutputFolder(*w, out.path());
            StartRun(*w);
            QVERIFY(waitIdle(*w));
            const QString editable = DocumentXml(w->list->field(0, OutputFile));
            const QString exact = DocumentXml(w->list->field(1, OutputFile));
            QVERIFY(editable.contains(QRegularExpression("<w:ind w:left=\"\\d+\" w:right=")));
            QVERIFY(!exact.contains(QRegularExpression("<w:ind w:left=\"\\d+\" w:right=")));
            emit combo->activated(1);
            QVERIFY(w->close());
        }
        auto w = MakeMainWindow(config.path());
        QCOMPARE(w->option->lastFormat, QString("docx-flow"));
        QCOMPARE(w->option->formatCombo->currentIndex(), 1);
        AddByDialog(*w, log, {scratch.Copy("charlie.pdf")});
        QCOMPARE(w->list->field(0, Format), QString("docx-flow"));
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
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(runtime.filePath(SingleInstance::kMarker)), 20000);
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
            QFile lock(runtime.filePath(QString(SingleInstance::kMarker) + ".lock"));
            return lock.open(QIODevice::ReadOnly) ? lock.readLine().trimmed().toLongLong() : 0;
        };
        QTRY_COMPARE_WITH_TIMEOUT(lockHolder(), third.processId(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(runtime.filePath(SingleInstance::kMarker)), 20000);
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

    // The panel shows the current row, whatever made it current: a click,
    // the arrow keys, a right-click, or the removal of the row it showed.
    void panelFollowsTheCurrentRow() {
        auto w = MakeMainWindow();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        AddByDialog(*w, log, {scratch.Copy("alpha.pdf"), scratch.Copy("ten.pdf"), scratch.Copy("charlie.pdf")});
        auto rowCentre = [&](int row) {
            return w->list->visualRect(w->list->model()->index(row, 0)).center() + QPoint(60, 0);
        };
        QTest::mouseClick(w->list->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(0));
        QCOMPARE(w->option->nameLabel, QString("alpha.pdf"));
        QTest::keyClick(w->list, Qt::Key_Down);
        QCOMPARE(w->option->nameLabel, QString("ten.pdf"));
        QTest::mouseClick(w->option->custom, Qt::LeftButton);
        w->option->rangeEdit->clear();
        QTest::keyClicks(w->option->rangeEdit, "2-3");
        QCOMPARE(Column(*w->list, PageRange), QStringList({"All Pages", "2-3", "All Pages"}));

        // Right-click: the menu it opens is closed again at once.
        QTimer::singleShot(100, [] {
            if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
        });
        QTest::mouseClick(w->list->viewport(), Qt::RightButton, Qt::NoModifier, rowCentre(2));
        QTRY_COMPARE(w->option->nameLabel, QString("charlie.pdf"));
        QVERIFY(w->option->allPages->isChecked());
        QVERIFY(!w->option->rangeEdit->isEnabled());

        // Removing the row the panel shows moves the panel to the new current row.
        QTest::mouseClick(w->statusBar->remove, Qt::LeftButton);
        QCOMPARE(Column(*w->list, FileName), QStringList({"alpha.pdf", "ten.pdf"}));
        QCOMPARE(w->option->nameLabel, w->list->field(w->list->currentRow(), FileName));
        QCOMPARE(w->option->nameLabel, QString("ten.pdf"));
        QCOMPARE(w->option->rangeEdit->text(), QString("2-3"));
    }

    // Tab reaches every control, a focused picture button shows a ring,
    // and every control has a name for screen readers.
    void keyboardReachesEveryControlWithANameAndAFocusRing() {
        auto w = MakeMainWindow();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        AddByDialog(*w, log, {scratch.Copy("alpha.pdf"), scratch.Copy("bravo.pdf")});
        QTest::mouseClick(w->option->custom, Qt::LeftButton);  // the range field takes part too
        w->list->setFocus(Qt::TabFocusReason);
        auto* caption = static_cast<CaptionBar*>(w->captionBar);
        QList<QWidget*> reached;
        for (int i = 0; i < 40; ++i) {
            QWidget* focus = QApplication::focusWidget();
            QVERIFY(focus);
            if (!reached.contains(focus)) reached << focus;
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        const QList<QWidget*> controls{caption->optionButton(),
                                       caption->minButton(),
                                       caption->maxButton(),
                                       caption->closeButton(),
                                       w->list,
                                       w->option->applyToAll,
                                       w->option->formatCombo,
                                       w->option->recognitionCombo,
                                       w->option->custom,  // the radio pair: one Tab stop, on the chosen one
                                       w->option->rangeEdit,
                                       w->option->embedFonts,
                                       w->option->outputEdit,
                                       w->option->browse,
                                       w->option->reveal,
                                       w->statusBar->logo,
                                       w->statusBar->addFiles,
                                       w->statusBar->remove,
                                       w->statusBar->cleanAll,
                                       w->statusBar->convert,
                                       w->statusBar->toggle};
        QStringList names;
        for (QWidget* c : reached) names << c->objectName();
        for (QWidget* c : controls) QVERIFY2(reached.contains(c), qPrintable(c->objectName() + " not in " + names.join(",")));
        QCOMPARE(reached.size(), controls.size());
        // In the window's order, top to bottom: the sequence wraps around once.
        const int start = reached.indexOf(controls.first());
        QList<QWidget*> inOrder = reached.mid(start) + reached.mid(0, start);
        QCOMPARE(inOrder, controls);
        // The arrow keys move between the two radio buttons, and choose.
        w->option->custom->setFocus(Qt::TabFocusReason);
        QTest::keyClick(w->option->custom, Qt::Key_Left);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->option->allPages));
        QVERIFY(w->option->allPages->isChecked() && !w->option->custom->isChecked());
        QTest::keyClick(w->option->allPages, Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->option->custom));
        QVERIFY(w->option->custom->isChecked() && !w->option->allPages->isChecked());
        // The Tab stop follows a click on the other one: Tab from the box
        // above lands on the chosen button, the next Tab leaves the pair.
        QTest::mouseClick(w->option->allPages, Qt::LeftButton);
        w->option->recognitionCombo->setFocus(Qt::TabFocusReason);
        QTest::keyClick(w->option->recognitionCombo, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->option->allPages));
        QTest::keyClick(w->option->allPages, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->option->embedFonts));  // the range field is off
        QTest::mouseClick(w->option->custom, Qt::LeftButton);
        // The logo is named after what it does.
        QCOMPARE(QAccessible::queryAccessibleInterface(w->statusBar->logo)->text(QAccessible::Name),
                 QString("Open the Lexaro website"));

        for (QWidget* c : controls) {
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(c);
            QVERIFY2(a && !a->text(QAccessible::Name).trimmed().isEmpty(), qPrintable(c->objectName()));
            QVERIFY2(!a->text(QAccessible::Name).contains("<<"), qPrintable(c->objectName()));
        }

        // The ring: the accent colour on the focused button's edge, not on the others.
        auto accentPixels = [](QWidget* c) {
            const QImage image = c->grab().toImage();
            int n = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) n += QColor(image.pixel(x, y)) == QColor(45, 108, 223);
            return n;
        };
        w->statusBar->convert->setFocus(Qt::TabFocusReason);
        QVERIFY(accentPixels(w->statusBar->convert) > 20);
        QCOMPARE(accentPixels(w->statusBar->remove), 0);
        // The format box and the list show theirs too (at the current row).
        QCOMPARE(accentPixels(w->option->formatCombo), 0);
        w->option->formatCombo->setFocus(Qt::TabFocusReason);
        QVERIFY(accentPixels(w->option->formatCombo) > 20);
        const int withoutFocus = accentPixels(w->list->viewport());  // the selected row's own bar
        w->list->setFocus(Qt::TabFocusReason);
        QVERIFY(accentPixels(w->list->viewport()) > withoutFocus + 200);
        // A click does not take the focus from the list.
        w->list->setFocus();
        QTest::mouseClick(w->statusBar->toggle, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->list));
    }

    void deleteRemovesRowsAndEnterConverts() {
        auto w = MakeMainWindow();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        AddByDialog(*w, log, {scratch.Copy("alpha.pdf"), scratch.Copy("bravo.pdf"), scratch.Copy("charlie.pdf")});
        w->list->selectOnly(0);
        w->list->selectionModel()->select(w->list->model()->index(2, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        w->list->setFocus();
        QTest::keyClick(w->list, Qt::Key_Delete);
        QCOMPARE(Column(*w->list, FileName), QStringList({"bravo.pdf"}));

        // In a text field Delete edits the text and leaves the rows alone.
        w->option->outputEdit->setText("/tmp/xyz");
        w->option->outputEdit->setFocus();
        w->option->outputEdit->setCursorPosition(0);
        QTest::keyClick(w->option->outputEdit, Qt::Key_Delete);
        QCOMPARE(w->option->outputEdit->text(), QString("tmp/xyz"));
        QCOMPARE(w->list->rowCount(), 1);

        QTemporaryDir out;
        SetOutputFolder(*w, out.path());
        w->list->setFocus();
        QTest::keyClick(w->list, Qt::Key_Return);
        QVERIFY(waitIdle(*w));
        QCOMPARE(w->list->field(0, Status), QString("Converted"));
    }

    // 1366x768 at 2x leaves the panel 290 pixels: the compact arrangement shows
    // every control there without scrolling, and no preview; with more height
    // it shows a smaller preview; the full one comes back when the panel's
    // whole height is there.
    void optionsPanelShowsEveryControlWithoutScrolling() {
        auto w = MakeMainWindow();
        OptionsPanel* o = w->option;
        const QList<QWidget*> controls{o->applyToAll, o->formatCombo, o->recognitionCombo, o->allPages,
                                       o->custom,     o->rangeEdit,   o->rangeProblem,     o->outputEdit,
                                       o->browse,     o->reveal,      o->embedFonts};
        const int chrome = MainWindow::kCaptionHeight + StatusBar::kHeight;
        for (int body : {OptionsPanel::kHeight, 450, 384 - chrome, o->compactHeight()}) {
            w->resize(1000, chrome + body);
            QApplication::processEvents();
            const QString where = QString("body %1").arg(body);
            QCOMPARE(w->optionArea->height(), body);
            QCOMPARE(o->isCompact(), body < OptionsPanel::kHeight);
            QVERIFY2(w->optionArea->verticalScrollBar()->maximum() == 0, qPrintable(where));
            const QRect shown = w->optionArea->viewport()->rect();
            QList<QWidget*> placed = controls;
            for (QLabel* l : o->findChildren<QLabel*>())
                if (l->isVisible() && l != o->rangeProblem) placed << l;
            for (QWidget* c : placed) {
                const QRect r(c->mapTo(w->optionArea->viewport(), QPoint(0, 0)), c->size());
                QVERIFY2(shown.contains(r), qPrintable(where + ": " + c->objectName()));
                for (QWidget* other : placed)
                    QVERIFY2(other == c || !other->geometry().intersects(c->geometry()),
                             qPrintable(where + ": " + c->objectName() + " over " + other->objectName()));
            }
            // A preview where there is room for one, and then whole, under the controls.
            const bool preview = body >= 450;
            QCOMPARE(o->previewShown(), preview);
            QCOMPARE(o->findChild<QLabel*>("previewLabel")->isVisible(), preview);
            if (preview) {
                QVERIFY2(o->rect().contains(o->previewFrameRect()), qPrintable(where));
                QVERIFY(o->previewFrameRect().top() > o->browse->geometry().bottom());
                QVERIFY(o->previewFrameRect().height() >= 60);
            }
        }
        // Shorter than the compact arrangement, the panel scrolls to every control.
        w->resize(1000, w->minimumHeight());
        QApplication::processEvents();
        if (w->optionArea->height() < o->compactHeight())
            QVERIFY(w->optionArea->verticalScrollBar()->maximum() > 0);
        w->optionArea->ensureWidgetVisible(o->browse, 0, 0);
        QVERIFY(w->optionArea->viewport()->rect().contains(
            QRect(o->browse->mapTo(w->optionArea->viewport(), QPoint(0, 0)), o->browse->size())));
        // Controls keep working in the compact arrangement: Custom opens the range field.
        w->resize(1000, chrome + 290);
        QApplication::processEvents();
        QVERIFY(o->isCompact());
        AddByDialog(*w, log, {scratch.Copy("ten.pdf")});
        QCOMPARE(w->list->rowCount(), 1);
        QTest::mouseClick(o->custom, Qt::LeftButton);
        QVERIFY(o->rangeEdit->isEnabled());
        QCOMPARE(w->list->field(0, PageRange), QString("1"));
    }

    void resizableMaximisableAndFitsSmallScreens() {
        auto w = MakeMainWindow();
        QVERIFY(w->maximumWidth() > 4000 && w->maximumHeight() > 4000);
        // 1366x768 at 2x: 683x384 logical pixels, with every control shown.
        QVERIFY2(w->minimumWidth() <= 683 && w->minimumHeight() <= 384,
                 qPrintable(QString("%1x%2").arg(w->minimumWidth()).arg(w->minimumHeight())));
        w->resize(1000, 700);
        QCOMPARE(w->size(), QSize(1000, 700));
        QCOMPARE(w->statusBar->geometry().bottom(), 699);
        QCOMPARE(w->statusBar->toggle->geometry().right() + 1 + 10, 1000);
        QCOMPARE(w->list->geometry().height(), 700 - MainWindow::kCaptionHeight - StatusBar::kHeight);
        w->resize(w->minimumSize());
        QVERIFY(w->statusBar->cleanAll->geometry().right() < w->statusBar->convert->x());
        for (QWidget* c : std::initializer_list<QWidget*>{w->statusBar->addFiles, w->statusBar->convert,
                                                         w->statusBar->toggle, w->captionBar})
            QVERIFY2(w->rect().contains(c->geometry()), qPrintable(c->objectName()));

        // Edges and corners carry the resize cursors, above every control.
        const QMap<QString, Qt::CursorShape> cursors{
            {"resizeLeft", Qt::SizeHorCursor},        {"resizeRight", Qt::SizeHorCursor},
            {"resizeTop", Qt::SizeVerCursor},         {"resizeBottom", Qt::SizeVerCursor},
            {"resizeTopLeft", Qt::SizeFDiagCursor},   {"resizeBottomRight", Qt::SizeFDiagCursor},
            {"resizeTopRight", Qt::SizeBDiagCursor},  {"resizeBottomLeft", Qt::SizeBDiagCursor}};
        for (auto it = cursors.begin(); it != cursors.end(); ++it) {
            auto* grip = w->findChild<QWidget*>(it.key());
            QVERIFY2(grip && grip->isVisible(), qPrintable(it.key()));
            QCOMPARE(grip->cursor().shape(), it.value());
        }
        const QPoint corner(w->width() - 2, w->height() - 2);
        QCOMPARE(w->childAt(corner)->objectName(), QString("resizeBottomRight"));
        QCOMPARE(w->childAt(QPoint(w->width() / 2, 2))->objectName(), QString("resizeTop"));
        QCOMPARE(w->childAt(QPoint(2, w->height() / 2))->objectName(), QString("resizeLeft"));

        // The maximise button beside minimise and close, and the caption's double click.
        auto* caption = static_cast<CaptionBar*>(w->captionBar);
        QCOMPARE(caption->maxButton()->toolTip(), QString("Maximise"));
        QVERIFY(caption->minButton()->x() < caption->maxButton()->x());
        QVERIFY(caption->maxButton()->x() < caption->closeButton()->x());
        QTest::mouseClick(caption->maxButton(), Qt::LeftButton);
        QTRY_VERIFY(w->isMaximized());
        QCOMPARE(caption->maxButton()->toolTip(), QString("Restore"));
        QVERIFY(!w->findChild<QWidget*>("resizeLeft")->isVisible());  // no resizing a maximised window
        QTest::mouseClick(caption->maxButton(), Qt::LeftButton);
        QTRY_VERIFY(!w->isMaximized());
        QCOMPARE(caption->maxButton()->toolTip(), QString("Maximise"));
        QTest::mouseDClick(w->captionBar, Qt::LeftButton, Qt::NoModifier, QPoint(200, 20));
        QTRY_VERIFY(w->isMaximized());
        QTest::mouseDClick(w->captionBar, Qt::LeftButton, Qt::NoModifier, QPoint(200, 20));
        QTRY_VERIFY(!w->isMaximized());
    }

    // Assistive tools see what the eye sees: radio buttons as radio buttons,
    // the window as a window, every control named.
    void accessibleRolesAndNames() {
        auto w = MakeMainWindow();
        AddByDialog(*w, log, {scratch.Copy("alpha.pdf")});
        auto role = [](QObject* o) { return QAccessible::queryAccessibleInterface(o)->role(); };
        QCOMPARE(role(w->option->allPages), QAccessible::RadioButton);
        QCOMPARE(role(w->option->custom), QAccessible::RadioButton);
        QCOMPARE(role(w.get()), QAccessible::Window);
        QCOMPARE(QAccessible::queryAccessibleInterface(w.get())->text(QAccessible::Name), QString("Lexaro"));
        // Still one of the two: a click on the checked one keeps it checked.
        QTest::mouseClick(w->option->custom, Qt::LeftButton);
        QVERIFY(w->option->custom->isChecked() && !w->option->allPages->isChecked());
        QTest::mouseClick(w->option->custom, Qt::LeftButton);
        QVERIFY(w->option->custom->isChecked() && !w->option->allPages->isChecked());
        QTest::mouseClick(w->option->allPages, Qt::LeftButton);
        QVERIFY(!w->option->custom->isChecked() && w->option->allPages->isChecked());
        // Every control of the window has a role and a name.
        for (QWidget* c : w->findChildren<QWidget*>()) {
            if (!c->isVisible() || c->focusPolicy() == Qt::NoFocus) continue;
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(c);
            QVERIFY2(a && !a->text(QAccessible::Name).trimmed().isEmpty(), qPrintable(c->objectName()));
        }
    }

    // The format box: named "Output format" (its value is the entry), its
    // closed face shows a label whole, the list and the tool tip the full text.
    void formatBoxIsNamedAndItsLabelFits() {
        auto w = MakeMainWindow();
        AddByDialog(*w, log, {scratch.Copy("alpha.pdf")});
        auto* box = static_cast<SkinComboBox*>(w->option->formatCombo);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(box);
        QCOMPARE(a->role(), QAccessible::ComboBox);
        QCOMPARE(a->text(QAccessible::Name), QString("Output format"));
        QCOMPARE(QAccessible::queryAccessibleInterface(w->option->recognitionCombo)->text(QAccessible::Name),
                 QString("Text recognition"));
        QVERIFY(a->childCount() == 1 && a->child(0)->object() == box->view());
        for (int i = 0; i < box->count(); ++i) {
            box->setCurrentIndex(i);
            QCOMPARE(a->text(QAccessible::Value), box->itemText(i));
            QVERIFY(box->itemText(i).endsWith("(.docx)"));
            QCOMPARE(box->toolTip(), box->itemText(i));
            QVERIFY2(box->fontMetrics().horizontalAdvance(box->shownText()) <= box->shownTextRect().width(),
                     qPrintable(box->shownText()));
            QVERIFY(box->itemText(i).contains(box->shownText().section(", ", 1)));
        }
        // The recognition box's entries fit whole as they are.
        auto* reading = static_cast<SkinComboBox*>(w->option->recognitionCombo);
        for (int i = 0; i < reading->count(); ++i) {
            reading->setCurrentIndex(i);
            QVERIFY(reading->fontMetrics().horizontalAdvance(reading->shownText()) <= reading->shownTextRect().width());
        }
    }

    // The current row's icons are buttons of their own to assistive tools,
    // named after what they do, over the icons, and do it when pressed.
    void rowIconsAreNamedButtonsForAssistiveTools() {
        auto w = MakeMainWindow();
        AddByDialog(*w, log, {scratch.Copy("alpha.pdf"), scratch.Copy("bravo.pdf")});
        w->list->selectOnly(0);
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(w.get());
        QMap<QString, QAccessibleInterface*> byName;
        for (int i = 0; i < window->childCount(); ++i)
            if (QAccessibleInterface* c = window->child(i); c && c->role() == QAccessible::Button)
                byName[c->text(QAccessible::Name)] = c;
        const QMap<QString, FileList::RowButton> icons{{"Open PDF", FileList::RowButton::PdfIcon},
                                                       {"Open Word document", FileList::RowButton::OutputIcon},
                                                       {"Show Word document in folder", FileList::RowButton::SearchIcon},
                                                       {"Remove from list", FileList::RowButton::Remove}};
        for (auto it = icons.begin(); it != icons.end(); ++it) {
            QAccessibleInterface* a = byName.value(it.key());
            QVERIFY2(a, qPrintable(it.key() + " not among " + QStringList(byName.keys()).join(", ")));
            QCOMPARE(a->text(QAccessible::Description), QString("alpha.pdf"));
            const QRect icon = w->list->buttonRect(0, it.value());
            QCOMPARE(a->rect(), QRect(w->list->viewport()->mapToGlobal(icon.topLeft()), icon.size()));
            QVERIFY(a->actionInterface());
            // Pressable while enabled (what needs a Word document is not, yet).
            QCOMPARE(a->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()),
                     !a->state().disabled);
        }
        // Not converted yet: nothing to open or show.
        QVERIFY(byName["Open Word document"]->state().disabled);
        QVERIFY(byName["Show Word document in folder"]->state().disabled);
        byName["Open PDF"]->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(log.opened.value(0).first, w->list->field(0, File));  // a press is an animated click
        // They follow the current row.
        w->list->selectOnly(1);
        QCOMPARE(byName["Remove from list"]->text(QAccessible::Description), QString("bravo.pdf"));
        w->list->setField(1, OutputFile, "/tmp/bravo.docx");
        QVERIFY(!byName["Open Word document"]->state().disabled);
        byName["Show Word document in folder"]->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(log.opened.value(1), qMakePair(QString("/tmp/bravo.docx"), true));
        byName["Remove from list"]->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(Column(*w->list, FileName), QStringList({"alpha.pdf"}));
    }

    // In a narrow window the row's second line (pages and size) stops before
    // the status column (page range) instead of running under it.
    void rowTextsDoNotOverlapInANarrowWindow() {
        auto w = MakeMainWindow();
        AddByDialog(*w, log, {scratch.Copy("alpha.pdf")});
        w->list->setField(0, PageCount, "1234");
        w->list->setField(0, FileSize, "129.0 MB");
        w->resize(w->minimumSize());
        QApplication::processEvents();
        const QRect cell = w->list->visualRect(w->list->model()->index(0, 0));
        const QRect row(0, cell.y(), w->list->viewport()->width(), cell.height());
        QVERIFY(RowGeometry::nameWidth(row) < 126);  // the case of the fault
        const QImage image = w->list->viewport()->grab().toImage();
        const int lineTop = row.y() + RowGeometry::kSecondLineTop;
        const int gapLeft = row.x() + RowGeometry::kTextLeft + RowGeometry::nameWidth(row) + 1;
        int inked = 0;
        for (int yy = lineTop; yy < lineTop + 16; ++yy)
            for (int xx = gapLeft; xx < RowGeometry::statusLeft(row); ++xx)
                inked += QColor(image.pixel(xx, yy)).lightness() < 200;
        QCOMPARE(inked, 0);
    }

    // The pointer over a row shows the row's remove button and its icons'
    // hover pictures; the row's texts stay where they are, to the pixel.
    void rowTextsStayPutUnderThePointer() {
        auto w = MakeMainWindow();
        AddByDialog(*w, log, {scratch.Copy("alpha.pdf"), scratch.Copy("bravo.pdf")});
        w->list->selectOnly(0);
        QWidget* view = w->list->viewport();
        QTest::mouseMove(view, QPoint(view->width() / 2, view->height() - 5));  // below the rows
        QApplication::processEvents();
        const QImage still = view->grab().toImage();
        for (int row : {0, 1}) {
            const QRect cell = w->list->visualRect(w->list->model()->index(row, 0));
            const QRect rowRect(0, cell.y(), view->width(), cell.height());
            for (const QPoint& at : {QPoint(RowGeometry::kTextLeft + 20, cell.y() + 15), RowGeometry::pdfIcon(rowRect).center(),
                                     RowGeometry::outputIcon(rowRect).center()}) {
                QTest::mouseMove(view, at);
                QApplication::processEvents();
                QCOMPARE(w->list->hoverRow(), row);
                const QImage hovered = view->grab().toImage();
                QCOMPARE(hovered.size(), still.size());
                // Only the pictures that react to the pointer may change.
                QRegion mayChange;
                for (FileList::RowButton b : {FileList::RowButton::Remove, FileList::RowButton::PdfIcon,
                                              FileList::RowButton::OutputIcon, FileList::RowButton::SearchIcon})
                    mayChange += w->list->buttonRect(row, b).adjusted(-2, -2, 2, 2);
                int moved = 0;
                for (int y = 0; y < still.height(); ++y)
                    for (int x = 0; x < still.width(); ++x)
                        if (!mayChange.contains(QPoint(x, y)) && still.pixel(x, y) != hovered.pixel(x, y)) ++moved;
                QVERIFY2(moved == 0, qPrintable(QString("%1 pixels changed, row %2").arg(moved).arg(row)));
            }
        }
    }

    // Enter in a text field confirms it; it never starts a conversion.
    void enterInTheOutputFolderFieldStartsNothing() {
        auto w = MakeMainWindow();
        AddByDialog(*w, log, {scratch.Copy("alpha.pdf")});
        QTemporaryDir out;
        SetOutputFolder(*w, out.path());
        w->option->outputEdit->setFocus();
        QTest::keyClick(w->option->outputEdit, Qt::Key_Return);
        QTest::qWait(200);
        QVERIFY(w->statusBar->isRunIdle());
        QCOMPARE(w->list->field(0, Status), QString("Ready"));
    }

    // Chosen folder or next to each PDF: the choice survives a restart, the
    // empty one too.
    void nextToEachPdfIsRememberedAndConvertsBesideThePdf() {
        QTemporaryDir config;
        {
            auto w = MakeMainWindow(config.path());
            SetOutputFolder(*w, scratch.dir.filePath("elsewhere"));
            QVERIFY(w->close());
        }
        {
            auto w = MakeMainWindow(config.path());
            QCOMPARE(w->option->outputEdit->text(), scratch.dir.filePath("elsewhere"));
            SetOutputFolder(*w, QString());
            QVERIFY(w->close());
        }
        auto w = MakeMainWindow(config.path());
        QCOMPARE(w->option->outputEdit->text(), QString());
        QTemporaryDir source;
        const QString pdf = source.filePath("beside.pdf");
        QVERIFY(QFile::copy(Fixture("alpha.pdf"), pdf));
        AddByDialog(*w, log, {pdf});
        StartRun(*w);
        QVERIFY(waitIdle(*w));
        QCOMPARE(w->list->field(0, Status), QString("Converted"));
        QCOMPARE(QFileInfo(w->list->field(0, OutputFile)).absolutePath(), source.path());
    }

    void geometryOutputFolderAndPanelSurviveARestart() {
        QTemporaryDir config;
        const QString folder = scratch.dir.filePath("kept-output");
        {
            auto w = MakeMainWindow(config.path());
            w->setGeometry(40, 30, 900, 600);
            SetOutputFolder(*w, folder);
            w->toggleOptionPanel();
            QVERIFY(!w->optionPanelShown);
            QVERIFY(w->close());
        }
        QVERIFY(QFileInfo(config.path() + "/Lexaro/Lexaro.conf").isFile());
        auto w = MakeMainWindow(config.path());
        QCOMPARE(w->option->outputEdit->text(), folder);
        QVERIFY(!w->optionPanelShown);
        QVERIFY(!w->option->isVisible());
        QCOMPARE(w->size(), QSize(std::max(900 - OptionsPanel::kWidth, w->minimumWidth()), 600));
        QCOMPARE(w->pos(), QPoint(40, 30));
        // Another configuration folder knows nothing of it.
        auto fresh = MakeMainWindow();
        QVERIFY(fresh->optionPanelShown);
        QCOMPARE(fresh->option->outputEdit->text(), QString());
    }

    // Stock dialogs wear the window's font and colours.
    void dialogsWearTheWindowLook() {
        auto w = MakeMainWindow();
        QCOMPARE(QApplication::font().family(), w->uiFontFace);
        QCOMPARE(QApplication::palette().color(QPalette::Highlight), QColor(45, 108, 223));
        QMessageBox box(QMessageBox::Information, "Lexaro", "text", QMessageBox::Ok, w.get());
        QCOMPARE(box.font().family(), w->uiFontFace);
    }

    // The channel's "open" command: absolute paths, ended by an empty line.
    void openCommandHandsFilesToTheRunningCopy() {
        QTemporaryDir runtime;
        SingleInstance first(runtime.path());
        QVERIFY(first.tryBecomeFirst());
        auto w = MakeMainWindow();
        connect(&first, &SingleInstance::openRequested, w.get(), &MainWindow::openFiles);
        const QString a = scratch.Copy("alpha.pdf"), c = scratch.Copy("charlie.pdf");
        QLocalSocket client;
        client.connectToServer(first.serverName());
        QVERIFY(client.waitForConnected(5000));
        // Sent in two pieces: the command is read to its empty line.
        client.write("open\n" + QFile::encodeName(a) + "\n");
        client.flush();
        QTest::qWait(50);
        QCOMPARE(w->list->rowCount(), 0);
        client.write(QFile::encodeName(c) + "\nrelative.pdf\n\n");
        QByteArray answer;
        QTRY_COMPARE((answer += client.readAll()), QByteArray("ok\n"));
        QTRY_COMPARE(Column(*w->list, File), QStringList({a, c}));  // the relative path is refused
        QCOMPARE(SingleInstance::openCommand({a, c}), "open\n" + QFile::encodeName(a) + "\n" + QFile::encodeName(c) + "\n\n");
    }

    // A huge "open" request from another copy is cut at 10,000 paths (the
    // rest refused with a message) and added in steps, so that the window
    // answers while it is worked through.
    void aHugeOpenRequestIsCutAndAddedInSteps() {
        QTemporaryDir runtime;
        SingleInstance first(runtime.path());
        QVERIFY(first.tryBecomeFirst());
        auto w = MakeMainWindow();
        connect(&first, &SingleInstance::openRequested, w.get(), &MainWindow::openFiles);
        connect(&first, &SingleInstance::openRequestCut, w.get(), &MainWindow::noteOpenRequestCut);
        const QString pdf = scratch.Copy("alpha.pdf");
        const QString notPdf = scratch.dir.filePath("notes.txt");
        QFile::copy(Fixture("notes.txt"), notPdf);
        QStringList paths{pdf};
        for (int i = 0; i < 20000; ++i) paths << notPdf;

        // Turns of the event loop while files are still being added, and the
        // longest gap between them (printed, not asserted: timings vary).
        int turnsWhileAdding = 0;
        qint64 longestGapNs = 0, last = 0;
        QElapsedTimer clock;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        connect(&probe, &QTimer::timeout, this, [&] {
            const qint64 now = clock.nsecsElapsed();
            if (w->statusBar->isAddingInSteps()) {
                ++turnsWhileAdding;
                longestGapNs = std::max(longestGapNs, now - last);
            }
            last = now;
        });
        clock.start();
        probe.start(1);
        QByteArray answer;
        QThread* sender = QThread::create([&] {
            answer = SingleInstance::send(first.serverName(), SingleInstance::openCommand(paths), 30000);
        });
        sender->start();
        QTRY_VERIFY_WITH_TIMEOUT(sender->isFinished(), 60000);
        delete sender;
        QCOMPARE(answer, QByteArray("partial\n"));
        QTRY_COMPARE_WITH_TIMEOUT(log.messages.size(), 1, 60000);
        probe.stop();
        qInfo("longest gap while adding: %.1f ms over %d turns", longestGapNs / 1e6, turnsWhileAdding);
        QVERIFY2(turnsWhileAdding > 1, "the request was added in one go");
        QCOMPARE(Column(*w->list, File), QStringList{pdf});
        // 9,999 files that are no PDF and the refused rest, in one message of bounded length.
        const QString text = log.messages[0].text;
        QVERIFY2(text.startsWith("Lexaro could not add 10000 files:"), qPrintable(text.left(200)));
        QVERIFY(text.contains("\u2026and 9980 more."));
        QVERIFY(text.contains("past the first 10000"));
        QVERIFY(text.size() < 4000);
    }

    void quitCommandAnswersOkOrBusy() {
        QTemporaryDir runtime;
        SingleInstance first(runtime.path());
        QVERIFY(first.tryBecomeFirst());
        bool canQuit = false;
        int asked = 0;
        first.quitHandler = [&] {
            ++asked;
            return canQuit;
        };
        auto exchange = [&](const QByteArray& command) {
            QLocalSocket client;
            client.connectToServer(first.serverName());
            if (!client.waitForConnected(5000)) return QByteArray("no connection");
            client.write(command);
            QByteArray answer;
            for (int i = 0; i < 500 && !answer.contains('\n'); ++i) {
                QTest::qWait(10);
                answer += client.readAll();
            }
            return answer;
        };
        QCOMPARE(exchange("quit\n"), QByteArray("busy\n"));
        canQuit = true;
        QCOMPARE(exchange("quit\n"), QByteArray("ok\n"));
        QCOMPARE(asked, 2);
        QCOMPARE(exchange("activate\n"), QByteArray("ok\n"));
    }

    // The real program: a second start hands its files, as absolute paths,
    // to the running copy (here the test) and exits; "quit" ends a real copy.
    void secondStartHandsItsFilesOverAndQuitEndsTheFirst() {
        QTemporaryDir runtime, config;
        SingleInstance first(runtime.path());
        QVERIFY(first.tryBecomeFirst());
        QSignalSpy opened(&first, &SingleInstance::openRequested);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("XDG_CONFIG_HOME", config.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        const QString a = scratch.Copy("alpha.pdf");
        QProcess second;
        second.setProcessEnvironment(env);
        second.setWorkingDirectory(scratch.dir.path());
        second.start(QString(LEXARO_APP_DIR) + "lexaro", {"alpha.pdf", "--", "-odd name.pdf"});
        QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 1, 20000);
        QCOMPARE(opened[0][0].toStringList(), QStringList({a, scratch.dir.filePath("-odd name.pdf")}));
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 20000);
        QCOMPARE(second.exitCode(), 0);  // the files were handed over: a success

        // --help prints the usage and opens no window.
        QProcess help;
        help.setProcessEnvironment(env);
        help.start(QString(LEXARO_APP_DIR) + "lexaro", {"--help"});
        QVERIFY(help.waitForFinished(20000));
        QCOMPARE(help.exitCode(), 0);
        QVERIFY(QString::fromUtf8(help.readAllStandardOutput()).startsWith("Usage: lexaro [FILE.pdf...]\n"));

        QTemporaryDir runtime2;
        env.insert("XDG_RUNTIME_DIR", runtime2.path());
        QProcess real;
        real.setProcessEnvironment(env);
        real.start(QString(LEXARO_APP_DIR) + "lexaro");
        QVERIFY(real.waitForStarted());
        const QString name = runtime2.filePath(SingleInstance::kMarker);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(name), 20000);
        QByteArray answer;
        QThread* asker = QThread::create([&] { answer = SingleInstance::send(name, "quit\n"); });
        asker->start();
        QTRY_VERIFY_WITH_TIMEOUT(asker->isFinished(), 20000);
        delete asker;
        QCOMPARE(answer, QByteArray("ok\n"));
        // The exit waits for the start-up language files, which a loaded machine may take a while to write;
        // on an idle one the copy may be gone already while the answer is awaited, where waitForFinished()
        // would report false.
        QTRY_COMPARE_WITH_TIMEOUT(real.state(), QProcess::NotRunning, 90000);
        QCOMPARE(real.exitStatus(), QProcess::NormalExit);
        QCOMPARE(real.exitCode(), 0);
    }

    void filesFromTheCommandLine() {
        const QString here = QDir::currentPath();
        QCOMPARE(Application::filesFromArguments({"lexaro"}), QStringList());
        QCOMPARE(Application::filesFromArguments({"lexaro", "a.pdf", "-x", "/abs/b.pdf", "--", "-c.pdf"}),
                 QStringList({here + "/a.pdf", "/abs/b.pdf", here + "/-c.pdf"}));
    }

private:
    static QString SizeOf(const QString& path) { return fileSizeText(QFileInfo(path).size()); }
};

QTEST_MAIN(WindowTest)
#include "WindowTest.moc"
