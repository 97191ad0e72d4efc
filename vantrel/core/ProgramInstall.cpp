#include "ProgramInstall.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Manifest.h"
#include "PrivateFiles.h"
#include "ProcessControl.h"
#include "UpdateMessages.h"

namespace vantrel {
namespace {

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

InstallResult failedWith(const QString& error) {
  InstallResult result;
  result.error = error;
  return result;
}

// The downloaded program as it is now: a regular file of ours, never through
// a link; made executable like the program it replaces. Its hex SHA-256.
QByteArray prepareNewProgram(const QString& newPath, const QString& appPath) {
  const int fd = ::open(encoded(newPath).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return QByteArray();
  struct stat info {};
  QByteArray digest;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid()) {
    struct stat old {};
    const mode_t mode = ::stat(encoded(appPath).constData(), &old) == 0 ? (old.st_mode & 0755) | 0700 : 0755;
    QFile file;
    if (::fchmod(fd, mode) == 0 && file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
      QCryptographicHash sha(QCryptographicHash::Sha256);
      if (sha.addData(&file)) digest = sha.result().toHex();
    }
  }
  ::close(fd);
  return digest;
}

// A second name for the current program under a fresh unique name: a hard
// link, so the program itself never leaves its place; a copy where links fail.
bool makeRollbackCopy(const QString& appPath, QString* rollback) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    const QString name = appPath + QStringLiteral(".rollback-%1").arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
    if (::link(encoded(appPath).constData(), encoded(name).constData()) == 0) {
      *rollback = name;
      return true;
    }
    if (errno != EEXIST) break;
  }
  QFile source(appPath);
  const int fd = createUniqueBeside(appPath + QStringLiteral(".rollback"), rollback);
  if (fd < 0) return false;
  bool copied = source.open(QIODevice::ReadOnly);
  while (copied && !source.atEnd()) {
    const QByteArray block = source.read(1 << 16);
    copied = writeAll(fd, block.constData(), block.size());
  }
  struct stat info {};
  copied = copied && ::stat(encoded(appPath).constData(), &info) == 0 && ::fchmod(fd, info.st_mode & 07777) == 0;
  ::close(fd);
  if (!copied) ::unlink(encoded(*rollback).constData());
  return copied;
}

bool renameOver(const QString& from, const QString& to) {
  return ::rename(encoded(from).constData(), encoded(to).constData()) == 0;
}

void restart(const QString& appPath) {
  qint64 pid = -1;
  QString ignored;
  startProgram(appPath, {}, &pid, &ignored);
}

}  // namespace

InstallResult installProgram(const InstallRequest& request) {
  const UpdateSettings& settings = request.settings;
  const QString& appPath = request.appPath;
  if (!folderWritable(QFileInfo(appPath).absolutePath())) return failedWith(systemWideMessage());

  // The file may have changed since it was downloaded: it is checked again.
  const QByteArray digest = prepareNewProgram(request.newPath, appPath);
  if (digest.isEmpty() || !digestListed(request.digest, digest)) {
    ::unlink(encoded(request.newPath).constData());
    return failedWith(refusedMessage());
  }
  QString answer;
  if (!answersVersion(request.newPath, settings.versionAnswerMs, &answer)) {
    ::unlink(encoded(request.newPath).constData());
    return failedWith(newProgramFailedMessage(QStringLiteral("it did not answer --version")));
  }

  const StopResult stopped = stopProgram(appPath, settings.channelFolder,
                                         {settings.quitAnswerMs, settings.quitWaitMs, settings.termGraceMs});
  if (stopped == StopResult::Busy) {
    InstallResult result = failedWith(busyMessage());
    result.busy = true;
    return result;
  }
  if (stopped == StopResult::Failed) return failedWith(newProgramFailedMessage(QStringLiteral("the running Lexaro did not end")));

  QString rollback;
  const bool hadProgram = QFileInfo::exists(appPath);
  if (hadProgram && !makeRollbackCopy(appPath, &rollback)) {
    restart(appPath);
    return failedWith(savedFailedMessage(QStringLiteral("no room for a copy of the current program")));
  }
  if (!renameOver(request.newPath, appPath)) {
    if (hadProgram) ::unlink(encoded(rollback).constData());
    restart(appPath);
    return failedWith(savedFailedMessage(QStringLiteral("the new program could not be put in place")));
  }

  InstallResult result;
  QString error;
  if (!startProgram(appPath, {}, &result.pid, &error) || !startedWell(result.pid, settings.startCheckMs)) {
    if (hadProgram && renameOver(rollback, appPath)) restart(appPath);
    return failedWith(newProgramFailedMessage(error.isEmpty() ? QStringLiteral("it ended with an error") : error));
  }
  if (hadProgram) renameOver(rollback, appPath + QStringLiteral(".old"));
  result.ok = true;
  return result;
}

}  // namespace vantrel
