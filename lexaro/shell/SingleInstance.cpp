#include "SingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <sys/stat.h>
#include <unistd.h>

#include "ChannelFolder.h"

namespace lexaro {

namespace {
constexpr qint64 kMaxCommand = 1 << 20;  // an "open" command is cut here, any other dropped
constexpr int kMaxOpenPaths = 10000;     // the paths taken from one "open" command

// The absolute paths among the first kMaxOpenPaths lines of body.
QStringList PathsOf(const QByteArray& body) {
    QStringList paths;
    int start = 0;
    for (int taken = 0; taken < kMaxOpenPaths && start < body.size(); ++taken) {
        int end = body.indexOf('\n', start);
        if (end < 0) end = body.size();
        const QString path = QFile::decodeName(body.mid(start, end - start));
        // Only absolute paths: a relative one would depend on our own folder.
        if (!path.isEmpty() && QFileInfo(path).isAbsolute()) paths << path;
        start = end + 1;
    }
    return paths;
}
}  // namespace

SingleInstance::SingleInstance(const QString& folder) : folder_(folder.isEmpty() ? channelFolder() : folder) {
    if (folder_.isEmpty()) return;  // no folder of our own: no channel at all
    const QString lockPath = folder_ + "/" + kMarker + ".lock";
    // A lock that is not our own regular file was not made by a copy of ours.
    struct stat st;
    const QByteArray lockName = QFile::encodeName(lockPath);
    if (lstat(lockName.constData(), &st) == 0 && (!S_ISREG(st.st_mode) || st.st_uid != geteuid()))
        ::unlink(lockName.constData());
    lock_ = std::make_unique<QLockFile>(lockPath);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::serverName() const { return folder_.isEmpty() ? QString() : folder_ + "/" + kMarker; }

bool SingleInstance::tryBecomeFirst() {
    if (!lock_) return true;  // without a channel every copy runs on its own
    // A lock that cannot be taken for another reason than a running copy is
    // treated as no copy running: start-up goes on.
    if (!lock_->tryLock(0) && lock_->error() == QLockFile::LockFailedError) return false;
    QLocalServer::removeServer(serverName());  // a socket left by a copy that crashed
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (server_->listen(serverName())) {
        connect(server_, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* socket = server_->nextPendingConnection()) {
                socket->setReadBufferSize(kMaxCommand);  // the rest waits in the kernel, never here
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
    const bool full = buffer.size() >= kMaxCommand;
    if (full && !buffer.startsWith("open\n")) {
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
        const bool noPaths = buffer.size() > firstEnd + 1 && buffer.at(firstEnd + 1) == '\n';
        const int complete = noPaths ? firstEnd + 1 : buffer.indexOf("\n\n", firstEnd);
        // A command past either bound is cut: its first paths are taken, the rest refused.
        const bool overBound = full || buffer.count('\n') > kMaxOpenPaths + 2;
        if (complete < 0 && !overBound) return;  // more to come
        const int end = complete >= 0 ? complete : buffer.lastIndexOf('\n');
        const QByteArray body = buffer.mid(firstEnd + 1, qMax(0, end - firstEnd - 1));
        const bool cut = complete < 0 || (!body.isEmpty() && body.count('\n') + 1 > kMaxOpenPaths);
        const QStringList paths = PathsOf(body);
        if (cut) answer = "partial\n";
        after = [this, paths, cut] {
            emit openRequested(paths);
            if (cut) emit openRequestCut(int(paths.size()));
        };
    } else if (command == "quit") {
        if (!quitHandler || !quitHandler()) answer = "busy\n";
    } else {
        answer = "unknown\n";
    }
    socket->setProperty("answered", true);
    socket->setProperty("buffer", QVariant());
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
    // Files go only to a socket of this user's own.
    if (!isOwnSocket(serverName)) return {};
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
