#include "ChannelFolder.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include "PrivateFiles.h"

namespace vantrel {
namespace {

bool isPrivateFolder(const QString& path) {
  struct stat info {};
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
         info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

QString cacheHome() {
  const QString set = qEnvironmentVariable("XDG_CACHE_HOME");
  if (set.startsWith(QLatin1Char('/'))) return set;
  const QString home = qEnvironmentVariable("HOME");
  if (home.startsWith(QLatin1Char('/'))) return QDir(home).filePath(QStringLiteral(".cache"));
  return QString();
}

}  // namespace

QString channelFolder() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (runtime.startsWith(QLatin1Char('/')) && isPrivateFolder(runtime)) return QDir::cleanPath(runtime);
  const QString cache = cacheHome();
  if (cache.isEmpty()) return QString();
  const QString parent = QDir(cache).filePath(QStringLiteral("lexaro"));
  const QString channel = QDir(parent).filePath(QStringLiteral("channel"));
  QString error;
  if (!QDir().mkpath(parent) || !ensureOwnFolder(channel, &error) || !isPrivateFolder(channel)) return QString();
  return channel;
}

bool isOwnSocket(const QString& path) {
  struct stat info {};
  return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISSOCK(info.st_mode) &&
         info.st_uid == ::geteuid();
}

}  // namespace vantrel
