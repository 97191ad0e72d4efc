// Encrypted files: the password prompt, and the password's way into the
// conversion and the preview. Fixtures made with qpdf (make_fixtures.py).
#include <QLabel>
#include <QAccessible>
#include <QElapsedTimer>

#include <functional>

#include "PasswordPrompt.h"
#include "ShellTestSupport.h"
#include "ThumbnailRenderer.h"

using namespace lexaro;
using namespace lexaro::test;

namespace {

const QString kCancel = "<cancel>";

// Answers password prompts as they open: types each answer in turn and
// presses Finish once it is enabled, or presses Cancel for kCancel.
class PromptAnswerer : public QObject {
public:
    explicit PromptAnswerer(QStringList answers) : answers_(std::move(answers)) {
        connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
        timer_.start(10);
    }
    int prompts = 0;

private:
    void Tick() {
        auto* prompt = qobject_cast<PasswordPrompt*>(QApplication::activeModalWidget());
        if (!prompt || !prompt->opened()) return;
        if (prompt != current_) {
            current_ = prompt;
            ++prompts;
            typed_ = false;
        }
        if (!typed_) {
            const QString answer = answers_.isEmpty() ? kCancel : answers_.takeFirst();
            if (answer == kCancel) {
                QTest::mouseClick(prompt->cancelButton, Qt::LeftButton);
                return;
            }
            prompt->passwordEdit->clear();
            QTest::keyClicks(prompt->passwordEdit, answer);
            typed_ = true;
            return;
        }
        if (prompt->finishButton->isEnabled()) {
            typed_ = false;  // a wrong password leaves the prompt open for the next answer
            QTest::mouseClick(prompt->finishButton, Qt::LeftButton);
        }
    }
    QStringList answers_;
    QTimer timer_;
    PasswordPrompt* current_ = nullptr;
    bool typed_ = false;
};

double MsToRender(const QString& path, QImage* image = nullptr) {
    QElapsedTimer clock;
    clock.start();
    const QImage rendered = renderFirstPage(path.toUtf8(), QByteArray(), 100);
    const double ms = clock.nsecsElapsed() / 1e6;
    if (image) *image = rendered;
    return rendered.isNull() ? -1 : ms;
}

}  // namespace

class PasswordTest : public QObject {
    Q_OBJECT
    PromptLog log;
    std::unique_ptr<Scratch> scratch;

private slots:
    void initTestCase() { setlocale(LC_NUMERIC, "C"); }
    void init() {
        log = PromptLog();
        log.Install();
        scratch = std::make_unique<Scratch>();
    }
    void cleanupTestCase() { resetPrompts(); }

    void promptAcceptsOnlyTheRightPassword_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("pages");
        QTest::newRow("user password, RC4") << "user-rc4.pdf" << "rc4user" << "3";
        QTest::newRow("user password, AES-256") << "user-aes256.pdf" << "aesuser" << "3";
        QTest::newRow("owner password of a user-password file") << "user-aes256.pdf" << "aesowner" << "3";
    }
    void promptAcceptsOnlyTheRightPassword() {
        QFETCH(QString, fixture);
        QFETCH(QString, password);
        QFETCH(QString, pages);
        auto w = MakeMainWindow();
        PromptAnswerer answerer({"wrong", password});
        AddByDialog(*w, log, {scratch->Copy(fixture.toUtf8().constData())});
        QCOMPARE(answerer.prompts, 1);
        QCOMPARE(w->list->rowCount(), 1);
        QCOMPARE(w->list->password(0), password);  // as typed, blanks kept
        QCOMPARE(w->list->field(0, PageCount), pages);
        QCOMPARE(log.messages.size(), 1);
        QCOMPARE(log.messages[0].caption, QString("Lexaro"));
        QCOMPARE(log.messages[0].text,
                 QString("The password for \u201c%1\u201d is not correct. Please try again.").arg(fixture));
    }

    // An owner password alone restricts copying or printing, not reading:
    // such a file is added without a prompt and converts.
    void ownerOnlyFilesAreAddedWithoutAPromptAndConvert() {
        auto w = MakeMainWindow();
        PromptAnswerer answerer({});
        const QString made = scratch->dir.filePath("made-owner-only.pdf");
        QCOMPARE(QProcess::execute("qpdf", {"--encrypt", "", "owner456", "256", "--modify=none", "--", Fixture("ten.pdf"),
                                            made}),
                 0);
        AddByDialog(*w, log,
                    {scratch->Copy("owner-only-aes256.pdf"), scratch->Copy("owner-only-rc4.pdf"), made});
        QCOMPARE(answerer.prompts, 0);
        QVERIFY(log.messages.isEmpty());
        QCOMPARE(Column(*w->list, PageCount), QStringList({"1", "1", "10"}));
        for (int r = 0; r < 3; ++r) QVERIFY(w->list->password(r).isEmpty());
        SetOutputFolder(*w, scratch->Output());
        StartRun(*w);
        QVERIFY(waitIdle(*w));
        QCOMPARE(Column(*w->list, Status), QStringList({"Converted", "Converted", "Converted"}));
        QCOMPARE(scratch->Docx().size(), 3);
        QCOMPARE(MarkerSequence(w->list->field(2, OutputFile)), QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    }

    // Accessibility reads every cell of the list, hidden columns too: the
    // password is not among them, and the columns are named.
    void noAccessibleTextHoldsThePassword() {
        auto w = MakeMainWindow();
        PromptAnswerer answerer({"aesuser"});
        AddByDialog(*w, log, {scratch->Copy("user-aes256.pdf")});
        QCOMPARE(w->list->password(0), QString("aesuser"));
        QStringList texts;
        std::function<void(QAccessibleInterface*, int)> walk = [&](QAccessibleInterface* a, int depth) {
            if (!a || depth > 12) return;
            for (QAccessible::Text kind : {QAccessible::Name, QAccessible::Description, QAccessible::Value,
                                           QAccessible::Help, QAccessible::Accelerator})
                texts << a->text(kind);
            if (QAccessibleTableInterface* table = a->tableInterface()) {
                for (int c = 0; c < table->columnCount(); ++c) texts << table->columnDescription(c);
                for (int r = 0; r < table->rowCount(); ++r)
                    for (int c = 0; c < table->columnCount(); ++c)
                        if (QAccessibleInterface* cell = table->cellAt(r, c)) texts << cell->text(QAccessible::Name);
            }
            for (int i = 0; i < a->childCount(); ++i) walk(a->child(i), depth + 1);
        };
        walk(QAccessible::queryAccessibleInterface(w.get()), 0);
        const QString all = texts.join("\n");
        QVERIFY(all.contains("user-aes256.pdf"));  // the walk did reach the cells
        QVERIFY(all.contains("Page range"));
        QVERIFY(!all.contains("aesuser"));
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(w->list);
        QVERIFY(list->tableInterface());
        for (int c = 0; c < list->tableInterface()->columnCount(); ++c)
            QVERIFY2(!list->tableInterface()->columnDescription(c).toInt(), "a column named by its number");
    }

    void cancelAddsNothingAndSaysNothing() {
        auto w = MakeMainWindow();
        PromptAnswerer answerer({kCancel});
        AddByDialog(*w, log, {scratch->Copy("user-aes256.pdf"), scratch->Copy("alpha.pdf")});
        QCOMPARE(answerer.prompts, 1);
        QCOMPARE(Column(*w->list, FileName), QStringList({"alpha.pdf"}));
        QVERIFY(log.messages.isEmpty());
    }

    void promptSlidesOutOfTheCaptionBarAndNeedsText() {
        auto w = MakeMainWindow();
        PasswordPrompt prompt(Fixture("owner-only-rc4.pdf"), "owner-only-rc4.pdf", "1.9 KB", "/nonexistent/bk.png",
                            w->captionBar, w.get());
        prompt.show();
        QVERIFY(!prompt.passwordEdit->isVisible());
        QTRY_VERIFY(prompt.opened());
        QCOMPARE(prompt.height(), 150);
        QCOMPARE(prompt.pos().y(), w->captionBar->mapToGlobal(QPoint(0, w->captionBar->height())).y());
        QVERIFY(prompt.passwordEdit->isVisible());
        // Says what is asked and for which file, to the eye and to assistive tools.
        QCOMPARE(prompt.instruction->text(), QString("This PDF is protected. Type the password that opens it:"));
        QVERIFY(prompt.instruction->isVisible());
        QCOMPARE(prompt.accessibleName(), QString("Password for \u201cowner-only-rc4.pdf\u201d"));
        QTest::keyClicks(prompt.passwordEdit, "   ");
        QTest::qWait(250);
        QVERIFY(!prompt.finishButton->isEnabled());
        QTest::keyClicks(prompt.passwordEdit, "x");
        QTRY_VERIFY(prompt.finishButton->isEnabled());
        // Escape ends the prompt as Cancel does.
        QTest::keyClick(&prompt, Qt::Key_Escape);
        QVERIFY(!prompt.isVisible());
        QCOMPARE(prompt.result(), int(QDialog::Rejected));
    }

    // A wrong password is said to be wrong, and the next try starts from an
    // empty field (it never appends to the wrong text).
    void wrongPasswordClearsTheFieldAndSaysSo() {
        auto w = MakeMainWindow();
        PasswordPrompt prompt(Fixture("user-aes256.pdf"), "user-aes256.pdf", "1.9 KB", "/nonexistent/bk.png",
                              w->captionBar, w.get());
        prompt.show();
        QTRY_VERIFY(prompt.opened());
        QTest::keyClicks(prompt.passwordEdit, "wrong");
        QTRY_VERIFY(prompt.finishButton->isEnabled());
        QTest::mouseClick(prompt.finishButton, Qt::LeftButton);
        QVERIFY(prompt.isVisible());
        QCOMPARE(log.messages.last().text, QString("The password for \u201cuser-aes256.pdf\u201d is not correct. Please try again."));
        QCOMPARE(prompt.passwordEdit->text(), QString());
        QCOMPARE(prompt.instruction->text(), QString("That password is not correct. Type it again:"));
        QTest::keyClicks(prompt.passwordEdit, "aesuser");
        QCOMPARE(prompt.password(), QString("aesuser"));
        QTRY_VERIFY(prompt.finishButton->isEnabled());
        QTest::mouseClick(prompt.finishButton, Qt::LeftButton);
        QCOMPARE(prompt.result(), int(QDialog::Accepted));
    }

    void passwordTravelsIntoConversionAndPreview() {
        auto w = MakeMainWindow();
        PromptAnswerer answerer({"aesuser"});
        AddByDialog(*w, log, {scratch->Copy("user-aes256.pdf")});
        QCOMPARE(w->list->rowCount(), 1);
        QTRY_VERIFY(!w->option->thumbnail().isNull());
        QCOMPARE(w->option->thumbnail().size(), QSize(596, 842));  // A4 at one pixel per point, widened
        SetOutputFolder(*w, scratch->Output());
        StartRun(*w);
        QVERIFY(waitIdle(*w));
        QCOMPARE(w->list->field(0, Status), QString("Converted"));
        QCOMPARE(scratch->Docx().size(), 1);
        QCOMPARE(MarkerSequence(w->list->field(0, OutputFile)), QList<int>({1, 2, 3}));  // decrypted text

        const QByteArray path = Fixture("user-aes256.pdf").toUtf8();
        QVERIFY(!renderFirstPage(path, "aesuser", 100).isNull());
        QVERIFY(renderFirstPage(path, "wrong", 100).isNull());
        QVERIFY(renderFirstPage(path, "", 100).isNull());
    }

    void previewIsWhiteAndFitted() {
        const QImage page = renderFirstPage(Fixture("alpha.pdf").toUtf8(), "", 100);
        QCOMPARE(page.size(), QSize(596, 842));  // 595.3 points widened to whole pixels
        QCOMPARE(page.pixel(2, 2), qRgb(255, 255, 255));  // unpainted paper is white
        QCOMPARE(renderFirstPage(Fixture("alpha.pdf").toUtf8(), "", 50).size(), QSize(298, 421));
        QVERIFY(renderFirstPage(Fixture("notes.txt").toUtf8(), "", 100).isNull());

        // Fitted into the box: the smaller scale, truncated sizes, centred.
        QCOMPARE(OptionsPanel::fitInto(QRect(10, 20, 204, 108), QSize(595, 842)), QRect(74, 20, 76, 108));
        QCOMPARE(OptionsPanel::fitInto(QRect(0, 0, 200, 100), QSize(50, 10)), QRect(0, 30, 200, 40));
    }

    void newestPreviewRequestWins() {
        ThumbnailRenderer renderer;
        QList<QImage> shown;
        connect(&renderer, &ThumbnailRenderer::rendered, this, [&](const QImage& image) { shown << image; });
        renderer.request(Fixture("ten.pdf"), "");
        renderer.request(Fixture("charlie.pdf"), "");
        renderer.request(Fixture("alpha.pdf"), "");
        QVERIFY(renderer.waitIdle(30000));
        QTest::qWait(50);
        QVERIFY(!shown.isEmpty());
        QCOMPARE(shown.last(), renderFirstPage(Fixture("alpha.pdf").toUtf8(), "", 100));
        for (const QImage& image : shown) QCOMPARE(image, shown.last());  // nothing older shows up
    }

    void missingFileKeepsThePreviousPreview() {
        auto w = MakeMainWindow();
        const QString a = scratch->Copy("alpha.pdf");
        AddByDialog(*w, log, {a, scratch->Copy("ten.pdf")});
        QTRY_VERIFY(!w->option->thumbnail().isNull());
        const QImage before = w->option->thumbnail();
        QVERIFY(QFile::remove(a));
        const QRect cell = w->list->visualRect(w->list->model()->index(0, 0));
        QTest::mouseClick(w->list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center() + QPoint(60, 0));
        QCOMPARE(w->option->nameLabel, QString("alpha.pdf"));
        QVERIFY(w->thumbnails->waitIdle(30000));
        QTest::qWait(50);
        QCOMPARE(w->option->thumbnail(), before);
        // Emptying the list drops the preview.
        QTest::mouseClick(w->statusBar->cleanAll, Qt::LeftButton);
        QVERIFY(w->option->thumbnail().isNull());
    }

    // Prints how long a preview takes (not asserted: machines differ).
    void previewRenderTimes() {
        QTemporaryDir dir;
        const QString heavy = dir.filePath("heavy.pdf");
        QCOMPARE(QProcess::execute("/usr/bin/python3", {QString(LEXARO_FIXTURES) + "shell/make_heavy.py", heavy}), 0);
        QStringList lines;
        for (const QString& path : {QString(LEXARO_SOURCE_DIR) + "samples/sample.pdf", Fixture("ten.pdf"), heavy}) {
            if (!QFileInfo::exists(path)) continue;
            MsToRender(path);  // the first call also loads MuPDF's fonts
            QList<double> times;
            for (int i = 0; i < 5; ++i) times << MsToRender(path);
            std::sort(times.begin(), times.end());
            QVERIFY2(times.first() >= 0, qPrintable(path));
            lines << QString("%1: median %2 ms").arg(QFileInfo(path).fileName()).arg(times[2], 0, 'f', 1);
        }
        qInfo("first-page preview: %s", qPrintable(lines.join("; ")));
    }
};

QTEST_MAIN(PasswordTest)
#include "PasswordTest.moc"
