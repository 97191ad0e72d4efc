// Vantrel: checks the product's release manifest and, on the user's word,
// downloads and installs a newer release.
#include <QApplication>
#include <QNetworkProxyFactory>
#include <clocale>
#include <memory>

#include "BrimselUpdateDlg.h"
#include "CheckOutcome.h"
#include "LaunchArguments.h"
#include "SingleInstance.h"
#include "Vantreler.h"

using namespace vantrel;

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  setlocale(LC_NUMERIC, "C");
  QNetworkProxyFactory::setUseSystemConfiguration(true);

  CSingleInstance instance;
  if (!instance.Acquire()) {
    // Another updater runs: bring it forward and leave the check to it.
    instance.NotifyRunning();
    return 1;
  }

  QStringList args = QCoreApplication::arguments();
  args.removeFirst();
  LaunchArguments launch;
  if (!ParseLaunchArguments(args, &launch)) return 0;

  std::unique_ptr<CBrimsel_UpdateDlg> window;
  if (launch.m_nShowUI == 0) {
    // A silent start shows a window only when there is something to install.
    CVantreler checker;
    const int outcome = checker.CheckForUpdate(launch.m_strBaseUrl, launch.m_strCurVersion, launch.m_strManifestName);
    if (!IsNewRelease(outcome)) return 0;
    window = std::make_unique<CBrimsel_UpdateDlg>(launch);
    window->SetCheckResult(outcome, checker);
  } else {
    window = std::make_unique<CBrimsel_UpdateDlg>(launch);
  }
  QObject::connect(&instance, &CSingleInstance::raiseRequested, window.get(), &CBrimsel_UpdateDlg::BringToFront);
  window->Start();
  window->exec();
  return 0;
}
