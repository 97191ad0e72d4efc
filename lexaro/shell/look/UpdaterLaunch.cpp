#include "UpdaterLaunch.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

#include "LookSettings.h"
#include "job/Paths.h"

namespace lexaro {

namespace {

// Full path of the running program file, the one an in-place update replaces.
QString ownProgramPath() {
    const QString target = QFile::symLinkTarget("/proc/self/exe");
    return target.isEmpty() ? QCoreApplication::applicationFilePath() : target;
}

}  // namespace

QStringList updaterArguments(bool show, const QString& programPath, const QString& releaseBaseUrl) {
    return {QString::fromLatin1(kProductVersion), programPath, releaseBaseUrl, QString::fromLatin1(kManifestName),
            QString::fromLatin1(kUpdaterProductName), QString::number(show ? 1 : 0)};
}

bool selfUpdateAllowed(const QString& appFolder) {
    const QString folder = QFileInfo(appFolder).absoluteFilePath();
    if (folder.startsWith("/usr/")) return false;
    return ::access(QFile::encodeName(folder).constData(), W_OK) == 0;
}

bool launchUpdater(bool show) {
    const QString folder = QString::fromStdString(AppFolder());
    const QString updater = folder + kUpdaterProgram;
    const QFileInfo info(updater);
    if (!info.isFile() || !info.isExecutable()) return false;
    const QStringList arguments = updaterArguments(show, ownProgramPath(), LinkSettings::load(folder).releaseBaseUrl);
    return QProcess::startDetached(updater, arguments, QDir::currentPath());
}

}  // namespace lexaro
