#include "Application.h"

#include <clocale>

#include <QApplication>
#include <QFileInfo>

#include "MainWindow.h"
#include "job/Paths.h"
#include "language/PopplerSetup.h"
#include "SingleInstance.h"
#include "StopSignals.h"

namespace lexaro {

QStringList Application::filesFromArguments(const QStringList& arguments) {
    QStringList files;
    bool optionsEnded = false;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && argument.startsWith('-')) continue;  // an option, not a file
        if (!argument.isEmpty()) files << QFileInfo(argument).absoluteFilePath();
    }
    return files;
}

int Application::run(int argc, char** argv) {
    QApplication app(argc, argv);
    setlocale(LC_NUMERIC, "C");  // the engine prints numbers with "%f"
    QApplication::setApplicationName("Lexaro");
    RoutePopplerErrors();

    const QStringList files = filesFromArguments(QApplication::arguments());
    SingleInstance instance;
    if (!instance.tryBecomeFirst()) {
        // A copy runs already: it gets the files (or comes to the front).
        // Handing files over is the success this start was for: exit 0 when
        // the running copy took them. A bare start only brings that copy to
        // the front and exits with 1, as before.
        if (files.isEmpty()) {
            instance.activateFirst();
            return 1;
        }
        return instance.openInFirst(files) ? 0 : 1;
    }
    MainWindow window(AppFolder());
    if (!window.startedUp()) return 1;
    QObject::connect(&instance, &SingleInstance::activationRequested, &window, &MainWindow::bringToFront);
    QObject::connect(&instance, &SingleInstance::openRequested, &window, &MainWindow::openFiles);
    QObject::connect(&instance, &SingleInstance::openRequestCut, &window, &MainWindow::noteOpenRequestCut);
    instance.quitHandler = [&window] { return window.requestQuit(); };
    endOnStopSignals(window);
    window.show();
    if (!files.isEmpty())
        QMetaObject::invokeMethod(&window, [&window, files] { window.openFiles(files); }, Qt::QueuedConnection);
    return QApplication::exec();
}

}  // namespace lexaro
