#include "SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>

#include <sys/stat.h>
#include <unistd.h>

#include "ChannelFolder.h"

namespace vantrel {

SingleInstance::SingleInstance(const QString& folder, QObject* parent) : QObject(parent) {
  const QString dir = folder.isEmpty() ? channelFolder() : folder;
  if (dir.isEmpty()) return;  // no folder of this user's own: no channel
  m_lockPath = QDir(dir).filePath(QStringLiteral("Brimsa_Update.lock"));
  m_socketPath = QDir(dir).filePath(QStringLiteral("Brimsa_Update.sock"));
  connect(&m_server, &QLocalServer::newConnection, this, [this]() {
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      emit raiseRequested();
    }
  });
}

bool SingleInstance::acquire() {
  if (m_lockPath.isEmpty()) return true;  // without a channel every copy runs on its own
  // A lock that is not this user's regular file was not made by an updater of ours.
  struct stat info {};
  const QByteArray lockName = QFile::encodeName(m_lockPath);
  if (::lstat(lockName.constData(), &info) == 0 && (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()))
    ::unlink(lockName.constData());
  m_lock = std::make_unique<QLockFile>(m_lockPath);
  // Never stale by age (a window may stay open for long); a dead owner still frees it.
  m_lock->setStaleLockTime(0);
  if (!m_lock->tryLock(0)) return false;
  QLocalServer::removeServer(m_socketPath);
  m_server.setSocketOptions(QLocalServer::UserAccessOption);
  m_server.listen(m_socketPath);
  return true;
}

void SingleInstance::notifyRunning() {
  if (!isOwnSocket(m_socketPath)) return;
  QLocalSocket socket;
  socket.connectToServer(m_socketPath);
  if (socket.waitForConnected(1000)) {
    socket.write("raise\n");
    socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
  }
}

}  // namespace vantrel
