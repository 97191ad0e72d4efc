#include "Application.h"

#include <clocale>

#include <QApplication>

#include "MainWindow.h"
#include "Paths.h"
#include "PopplerSetup.h"
#include "SingleInstance.h"

namespace lexaro {

int Application::run(int argc, char** argv) {
    QApplication app(argc, argv);
    setlocale(LC_NUMERIC, "C");  // the engine prints numbers with "%f"
    QApplication::setApplicationName("Lexaro");
    RoutePopplerErrors();

    SingleInstance instance;
    if (!instance.tryBecomeFirst()) {
        instance.activateFirst();
        return 1;
    }
    MainWindow dlg(AppFolder());
    if (!dlg.startedUp()) return 1;
    QObject::connect(&instance, &SingleInstance::activationRequested, &dlg, &MainWindow::bringToFront);
    dlg.show();
    return QApplication::exec();
}

}  // namespace lexaro
