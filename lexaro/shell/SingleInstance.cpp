#include "SingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace lexaro {

namespace {
constexpr qint64 kMaxCommand = 1 << 20;  // a command longer than this is dropped
}

SingleInstance::SingleInstance(const QString& folder) : folder_(folder) {
    if (folder_.isEmpty()) folder_ = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder_.isEmpty()) folder_ = QDir::tempPath();
    QDir().mkpath(folder_);
    lock_ = std::make_unique<QLockFile>(folder_ + "/" + kMarker + ".lock");
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName() const { return folder_ + "/" + kMarker; }

bool SingleInstance::tryBecomeFirst() {
    // A lock that cannot be taken for another reason than a running copy is
    // treated as no copy running: start-up goes on.
    if (!lock_->tryLock(0) && lock_->error() == QLockFile::LockFailedError) return false;
    QLocalServer::removeServer(serverName());  // a socket left by a copy that crashed
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (server_->listen(serverName())) {
        connect(server_, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* socket = server_->nextPendingConnection()) {
                connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readCommand(socket); });
                connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    return true;
}

// Reads until the command is complete (one line, or for "open" up to the
// empty line), then acts on it and answers.
void SingleInstance::readCommand(QLocalSocket* socket) {
    if (socket->property("answered").toBool()) return;
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    if (buffer.size() > kMaxCommand) {
        socket->abort();
        return;
    }
    socket->setProperty("buffer", buffer);
    const int firstEnd = buffer.indexOf('\n');
    if (firstEnd < 0) return;
    const QByteArray command = buffer.left(firstEnd);
    QByteArray answer = "ok\n";
    std::function<void()> after;
    if (command == "activate") {
        after = [this] { emit activationRequested(); };
    } else if (command == "open") {
        const int end = buffer.indexOf("\n\n", firstEnd);
        const bool noPaths = buffer.size() > firstEnd + 1 && buffer.at(firstEnd + 1) == '\n';
        if (end < 0 && !noPaths) return;  // more to come
        QStringList paths;
        for (const QByteArray& line : buffer.mid(firstEnd + 1, noPaths ? 0 : end - firstEnd - 1).split('\n')) {
            const QString path = QFile::decodeName(line);
            // Only absolute paths: a relative one would depend on our own folder.
            if (!path.isEmpty() && QFileInfo(path).isAbsolute()) paths << path;
        }
        after = [this, paths] { emit openRequested(paths); };
    } else if (command == "quit") {
        if (!quitHandler || !quitHandler()) answer = "busy\n";
    } else {
        answer = "unknown\n";
    }
    socket->setProperty("answered", true);
    socket->write(answer);
    socket->flush();
    socket->disconnectFromServer();
    if (after) after();
}

QByteArray SingleInstance::openCommand(const QStringList& absolutePaths) {
    QByteArray command = "open\n";
    for (const QString& path : absolutePaths)
        if (!path.contains('\n')) command += QFile::encodeName(path) + '\n';
    return command + '\n';
}

QByteArray SingleInstance::send(const QString& serverName, const QByteArray& command, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(timeoutMs)) return {};
    socket.write(command);
    if (!socket.waitForBytesWritten(timeoutMs)) return {};
    QByteArray answer;
    while (!answer.contains('\n') && socket.waitForReadyRead(timeoutMs)) answer += socket.readAll();
    answer += socket.readAll();
    return answer;
}

void SingleInstance::activateFirst() { send(serverName(), "activate\n", 1000); }

bool SingleInstance::openInFirst(const QStringList& absolutePaths) {
    return send(serverName(), openCommand(absolutePaths)) == "ok\n";
}

}  // namespace lexaro
