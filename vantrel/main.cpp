// Vantrel: checks the product's release manifest and, on the user's word,
// downloads and installs a newer release.
#include <QApplication>
#include <QFileInfo>
#include <QNetworkProxyFactory>
#include <clocale>
#include <memory>

#include "UpdateWindow.h"
#include "CheckOutcome.h"
#include "LaunchArguments.h"
#include "SingleInstance.h"
#include "UpdateChecker.h"

using namespace vantrel;

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  setlocale(LC_NUMERIC, "C");
  QNetworkProxyFactory::setUseSystemConfiguration(true);

  SingleInstance instance;
  if (!instance.acquire()) {
    // Another updater runs: bring it forward and leave the check to it.
    instance.notifyRunning();
    return 1;
  }

  QStringList args = QCoreApplication::arguments();
  args.removeFirst();
  LaunchArguments launch;
  if (!parseLaunchArguments(args, &launch)) return 0;

  std::unique_ptr<UpdateWindow> window;
  if (launch.showFlag == 0) {
    // A silent start shows a window only when there is something to install;
    // a system-wide copy is left to the package manager without a word.
    UpdateChecker checker(UpdateSettings::forAppFolder(QFileInfo(launch.appPath).absolutePath()));
    const int outcome = checker.checkForUpdate(launch.baseUrl, launch.currentVersion, launch.manifestName, launch.appPath);
    if (!isNewRelease(outcome)) return 0;
    window = std::make_unique<UpdateWindow>(launch);
    window->setCheckResult(outcome, checker.manifest());
  } else {
    window = std::make_unique<UpdateWindow>(launch);
  }
  QObject::connect(&instance, &SingleInstance::raiseRequested, window.get(), &UpdateWindow::bringToFront);
  window->start();
  window->exec();
  return 0;
}
