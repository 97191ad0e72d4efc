#include "LexaroApp.h"

#include <clocale>

#include <QApplication>

#include "Dlg_Main.h"
#include "job/Paths.h"
#include "language/PopplerSetup.h"
#include "SingleInstance.h"

namespace lexaro {

int CLexaroApp::Run(int argc, char** argv) {
    QApplication app(argc, argv);
    setlocale(LC_NUMERIC, "C");  // the engine prints numbers with "%f"
    QApplication::setApplicationName("Lexaro");
    RoutePopplerErrors();

    CSingleInstance instance;
    if (!instance.TryBecomeFirst()) {
        instance.ActivateFirst();
        return 1;
    }
    CDlg_Main dlg(AppFolder());
    if (!dlg.startedUp()) return 1;
    QObject::connect(&instance, &CSingleInstance::activationRequested, &dlg, &CDlg_Main::BringToFront);
    dlg.show();
    return QApplication::exec();
}

}  // namespace lexaro
