#include "UpdateSettings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ChannelFolder.h"
#include "SignatureCheck.h"

#ifndef VANTREL_RELEASE_PUBLIC_KEY
#define VANTREL_RELEASE_PUBLIC_KEY ""
#endif

namespace vantrel {
namespace {

bool unchangeableByUser(const struct stat& info, const QByteArray& path) {
  if (!S_ISREG(info.st_mode)) return false;
  if (info.st_uid == 0) return (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
  // The owner can always make the file writable again.
  return info.st_uid != ::geteuid() && ::access(path.constData(), W_OK) != 0;
}

QString stateHome() {
  const QString set = qEnvironmentVariable("XDG_STATE_HOME");
  if (!set.isEmpty()) return set;
  return QDir::home().filePath(QStringLiteral(".local/state"));
}

}  // namespace

QByteArray builtInPublicKey() { return publicKeyFromHex(QStringLiteral(VANTREL_RELEASE_PUBLIC_KEY)); }

QByteArray configuredPublicKey(const QString& confPath) {
  const QByteArray name = QFile::encodeName(confPath);
  struct stat info {};
  if (::lstat(name.constData(), &info) != 0 || !unchangeableByUser(info, name)) return QByteArray();
  QSettings file(confPath, QSettings::IniFormat);
  return publicKeyFromHex(file.value(QStringLiteral("Updates/PublicKey")).toString());
}

UpdateSettings UpdateSettings::forAppFolder(const QString& appFolder) {
  UpdateSettings settings;
  settings.publicKey = configuredPublicKey(QDir(appFolder).filePath(QStringLiteral("lexaro.conf")));
  if (settings.publicKey.isEmpty()) settings.publicKey = builtInPublicKey();
  settings.cacheRoot = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
  settings.stateRoot = stateHome();
  settings.channelFolder = vantrel::channelFolder();
  return settings;
}

}  // namespace vantrel
