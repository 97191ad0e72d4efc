// Writes shell-empty.png, shell-three-files.png and shell-converting.png of
// the main window, and shell-options-preview.png of the options panel, into
// the folder given as the first argument.
#include <QApplication>
#include <QLineEdit>

#include "ShellTestSupport.h"
#include "ThumbnailRenderer.h"

using namespace lexaro;
using namespace lexaro::test;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    setlocale(LC_NUMERIC, "C");
    const QString folder = argc > 1 ? QString(argv[1]) : QString(".");
    PromptLog log;
    log.Install();
    Scratch scratch;
    auto w = MakeMainWindow();
    auto shoot = [&](const char* name) {
        QTest::qWait(200);
        return w->grab().save(QDir(folder).filePath(name));
    };
    bool ok = shoot("shell-empty.png");
    AddByDialog(*w, log, {scratch.Copy("alpha.pdf"), scratch.Copy("charlie.pdf"), scratch.Copy("ten.pdf")});
    ok &= w->thumbnails->waitIdle(30000);
    QTest::qWaitFor([&] { return !w->option->thumbnail().isNull(); }, 5000);
    ok &= shoot("shell-three-files.png");
    ok &= w->option->grab().save(QDir(folder).filePath("shell-options-preview.png"));
    SetOutputFolder(*w, scratch.Output());
    // The picture is taken while the third row converts, the first two done.
    const RowId id = w->list->idOf(2);
    bool shot = false;
    QObject::connect(w->list, &FileList::fieldChanged, [&](RowId row, int col, const QString& text) {
        if (shot || row != id || col != Indicator || text != "40%") return;
        shot = true;
        ok &= w->grab().save(QDir(folder).filePath("shell-converting.png"));
    });
    QTest::mouseClick(w->statusBar->convert, Qt::LeftButton);
    waitIdle(*w);
    return ok && shot ? 0 : 1;
}
