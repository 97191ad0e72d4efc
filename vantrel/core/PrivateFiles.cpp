#include "PrivateFiles.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel {

int createExclusive(const QString& path, mode_t mode) {
  return ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

bool ensureOwnFolder(const QString& path, QString* error) {
  const QByteArray name = QFile::encodeName(path);
  if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
    *error = QStringLiteral("cannot make %1").arg(path);
    return false;
  }
  struct stat info {};
  if (::lstat(name.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
    *error = QStringLiteral("%1 is not a folder of this user's own").arg(path);
    return false;
  }
  if ((info.st_mode & 077) != 0 && ::chmod(name.constData(), 0700) != 0) {
    *error = QStringLiteral("cannot make %1 private").arg(path);
    return false;
  }
  return true;
}

bool makePrivateFolder(const QString& root, QString* folder, QString* error) {
  if (root.isEmpty() || !QDir().mkpath(root)) {
    *error = QStringLiteral("no cache folder");
    return false;
  }
  const QString parent = QDir(root).filePath(QStringLiteral("lexaro"));
  if (!ensureOwnFolder(parent, error)) return false;
  QByteArray pattern = QFile::encodeName(QDir(parent).filePath(QStringLiteral("update-XXXXXX")));
  if (!::mkdtemp(pattern.data())) {
    *error = QStringLiteral("cannot make a private folder in %1").arg(parent);
    return false;
  }
  *folder = QFile::decodeName(pattern);
  return true;
}

int createUniqueBeside(const QString& path, QString* created) {
  QByteArray pattern = QFile::encodeName(path + QStringLiteral(".new-XXXXXX"));
  // mkstemp opens with O_CREAT|O_EXCL, so a planted link is never followed.
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd >= 0) *created = QFile::decodeName(pattern);
  return fd;
}

bool writeAll(int fd, const char* data, qint64 size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= n;
  }
  return true;
}

bool replaceFileContents(const QString& path, const QByteArray& bytes, mode_t mode) {
  QString temporary;
  const int fd = createUniqueBeside(path, &temporary);
  if (fd < 0) return false;
  const bool written = writeAll(fd, bytes.constData(), bytes.size()) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  ::close(fd);
  if (!written || ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0) {
    ::unlink(QFile::encodeName(temporary).constData());
    return false;
  }
  return true;
}

void removePrivateFolder(const QString& folder) {
  if (folder.isEmpty()) return;
  QDir dir(folder);
  for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
    ::unlink(QFile::encodeName(dir.filePath(name)).constData());
  ::rmdir(QFile::encodeName(folder).constData());
}

bool folderWritable(const QString& folder) {
  QString probe;
  const int fd = createUniqueBeside(QDir(folder).filePath(QStringLiteral(".lexaro-write-check")), &probe);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(QFile::encodeName(probe).constData());
  return true;
}

}  // namespace vantrel
