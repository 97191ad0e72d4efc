// Writes the documentation screenshots of the main window into the folder
// given as the first argument, each name ending with the optional second
// argument (for example "@2x" for a run with QT_SCALE_FACTOR=2):
// shell-empty, shell-three-files, shell-converting, shell-options-preview,
// shell-message (files that could not be added), shell-password (the
// password prompt) and shell-summary (the end of a run).
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "PasswordPrompt.h"
#include "ShellTestSupport.h"
#include "ThumbnailRenderer.h"

using namespace lexaro;
using namespace lexaro::test;

namespace {

// The message box the program shows, with the text it produced.
bool ShootBox(QWidget* parent, const PromptLog::Message& message, const QString& file) {
    QMessageBox box(QMessageBox::Information, message.caption, message.text, QMessageBox::NoButton, parent);
    if (message.acceptButton.isEmpty()) {
        box.addButton(QMessageBox::Ok);
    } else {
        box.setDefaultButton(box.addButton(message.acceptButton, QMessageBox::AcceptRole));
        box.addButton(message.rejectButton, QMessageBox::RejectRole);
    }
    box.show();
    QTest::qWait(200);
    return box.grab().save(file);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    setlocale(LC_NUMERIC, "C");
    const QString folder = argc > 1 ? QString(argv[1]) : QString(".");
    const QString suffix = argc > 2 ? QString(argv[2]) : QString();
    auto path = [&](const char* name) { return QDir(folder).filePath(name + suffix + ".png"); };
    PromptLog log;
    log.Install();
    Scratch scratch;
    auto w = MakeMainWindow();
    // The first-start size, also on the small offscreen screen at 2x.
    w->resize(MainWindow::kListWidth + 2 + OptionsPanel::kWidth,
              MainWindow::kCaptionHeight + MainWindow::kListHeight + StatusBar::kHeight);
    auto shoot = [&](const char* name) {
        QTest::qWait(200);
        return w->grab().save(path(name));
    };
    bool ok = shoot("shell-empty");
    AddByDialog(*w, log, {scratch.Copy("alpha.pdf"), scratch.Copy("charlie.pdf"), scratch.Copy("ten.pdf")});
    ok &= w->thumbnails->waitIdle(30000);
    QTest::qWaitFor([&] { return !w->option->thumbnail().isNull(); }, 5000);
    ok &= shoot("shell-three-files");
    ok &= w->option->grab().save(path("shell-options-preview"));

    // Two files that cannot be added: one message names both.
    AddByDialog(*w, log, {scratch.Copy("notes.txt"), scratch.dir.path()});
    ok &= !log.messages.isEmpty() && ShootBox(w.get(), log.messages.last(), path("shell-message"));

    PasswordPrompt prompt(Fixture("user-aes256.pdf"), "user-aes256.pdf", "1.9 KB",
                          QString(LEXARO_APP_DIR) + "Res/decrypt/bk.png", w->captionBar, w.get());
    prompt.show();
    QTest::qWaitFor([&] { return prompt.opened(); }, 5000);
    QTest::keyClicks(prompt.passwordEdit, "secret");
    QTest::qWait(300);
    ok &= prompt.grab().save(path("shell-password"));
    prompt.passwordEdit->clear();
    QTest::mouseClick(prompt.cancelButton, Qt::LeftButton);

    SetOutputFolder(*w, scratch.Output());
    // The picture is taken while the third row converts, the first two done.
    const RowId id = w->list->idOf(2);
    bool shot = false;
    QObject::connect(w->list, &FileList::fieldChanged, [&](RowId row, int col, const QString& text) {
        if (shot || row != id || col != Indicator || text != "40%") return;
        shot = true;
        ok &= w->grab().save(path("shell-converting"));
    });
    log.answers = {false};  // the summary's "Close"
    QTest::mouseClick(w->statusBar->convert, Qt::LeftButton);
    waitIdle(*w);
    ok &= !log.questions.isEmpty() && ShootBox(w.get(), log.questions.last(), path("shell-summary"));
    return ok && shot ? 0 : 1;
}
