#include "SingleInstance.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace vantrel {

SingleInstance::SingleInstance(const QString& folder, QObject* parent) : QObject(parent) {
  QString dir = folder;
  if (dir.isEmpty()) dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (dir.isEmpty()) dir = QDir::tempPath();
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
  QLocalSocket socket;
  socket.connectToServer(m_socketPath);
  if (socket.waitForConnected(1000)) {
    socket.write("raise\n");
    socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
  }
}

}  // namespace vantrel
