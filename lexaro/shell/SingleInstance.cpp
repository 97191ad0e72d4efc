#include "SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace lexaro {

namespace {
const QByteArray kActivate = "activate\n";
}

SingleInstance::SingleInstance(const QString& folder) : folder_(folder) {
    if (folder_.isEmpty()) folder_ = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder_.isEmpty()) folder_ = QDir::tempPath();
    QDir().mkpath(folder_);
    lock_ = std::make_unique<QLockFile>(folder_ + "/" + kMarker + ".lock");
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::tryBecomeFirst() {
    // A lock that cannot be taken for another reason than a running copy is
    // treated as no copy running: start-up goes on.
    if (!lock_->tryLock(0) && lock_->error() == QLockFile::LockFailedError) return false;
    const QString name = folder_ + "/" + kMarker;
    QLocalServer::removeServer(name);  // a socket left by a copy that crashed
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (server_->listen(name)) {
        connect(server_, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* socket = server_->nextPendingConnection()) {
                connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                    if (socket->readAll().startsWith(kActivate.trimmed())) emit activationRequested();
                    socket->disconnectFromServer();
                });
                connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    return true;
}

void SingleInstance::activateFirst() {
    QLocalSocket socket;
    socket.connectToServer(folder_ + "/" + kMarker);
    if (!socket.waitForConnected(1000)) return;
    socket.write(kActivate);
    socket.waitForBytesWritten(1000);
    socket.waitForDisconnected(1000);
}

}  // namespace lexaro
