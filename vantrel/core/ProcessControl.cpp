#include "ProcessControl.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace vantrel {
namespace {

QString executableName(qint64 pid) {
  QString target = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
  // A program whose file was replaced while it runs still counts by its name.
  const QString deleted = QStringLiteral(" (deleted)");
  if (target.endsWith(deleted)) target.chop(deleted.size());
  return QFileInfo(target).fileName();
}

// Gone, or a zombie waiting for its parent.
bool hasEnded(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return true;
  const QByteArray line = stat.readAll();
  const int close = line.lastIndexOf(')');
  return close < 0 || line.mid(close + 2, 1) == "Z";
}

// The program is asked to end; its single-instance guard would otherwise
// hand the relaunched copy back to it.
void endProcess(qint64 pid) {
  if (::kill(static_cast<pid_t>(pid), SIGTERM) != 0) return;
  for (int i = 0; i < 60 && !hasEnded(pid); ++i) QThread::msleep(50);
  if (!hasEnded(pid)) ::kill(static_cast<pid_t>(pid), SIGKILL);
}

}  // namespace

qint64 findProcessByName(const QString& fileName) {
  if (fileName.isEmpty()) return -1;
  std::vector<qint64> pids;
  const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& entry : entries) {
    bool numeric = false;
    const qint64 pid = entry.toLongLong(&numeric);
    if (numeric) pids.push_back(pid);
  }
  std::sort(pids.begin(), pids.end());
  const qint64 self = QCoreApplication::applicationPid();
  for (qint64 pid : pids) {
    if (pid == self) continue;
    if (executableName(pid).compare(fileName, Qt::CaseInsensitive) == 0) return pid;
  }
  return -1;
}

bool replaceAndRelaunch(const QString& appPath, const QString& appFileName,
                        const QString& downloadPath, QString* error) {
  const qint64 pid = findProcessByName(appFileName);
  if (pid > 0) endProcess(pid);

  const QString oldPath = appPath + QStringLiteral(".old");
  if (QFileInfo::exists(oldPath) && !QFile::remove(oldPath)) {
    *error = QStringLiteral("Cannot delete %1").arg(oldPath);
    return false;
  }
  // The new file is made executable like the program it replaces.
  QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                   QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
  if (QFileInfo::exists(appPath)) {
    permissions = QFile::permissions(appPath);
    if (!QFile::rename(appPath, oldPath)) {
      *error = QStringLiteral("Cannot rename %1 to %2").arg(appPath, oldPath);
      return false;
    }
  }
  if (QFileInfo::exists(downloadPath)) {
    QFile::setPermissions(downloadPath, permissions);
    if (!QFile::rename(downloadPath, appPath)) {
      *error = QStringLiteral("Cannot rename %1 to %2").arg(downloadPath, appPath);
      return false;
    }
  }
  if (!QProcess::startDetached(appPath, {}, QFileInfo(appPath).absolutePath())) {
    *error = QStringLiteral("Cannot start %1").arg(appPath);
    return false;
  }
  return true;
}

}  // namespace vantrel
