#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace lexaro {

// One running copy per user: a lock file and a local socket, both named by
// the marker text, in a folder of the user's own (ChannelFolder.h). Later
// copies (and the updater) talk to the first over the socket, one command per
// connection:
//   "activate\n"                        come to the front
//   "open\n" path "\n" ... "\n"         add these files (absolute paths), end with an empty line;
//                                       at most 10,000 paths and 1 MiB are taken, the rest refused
//                                       (answer "partial\n")
//   "quit\n"                            close as the user's close does
// The first copy answers "ok\n" ("busy\n" when it cannot quit now) and
// disconnects.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kMarker = "lexaro-instance";

    // folder: where the lock and the socket live (channelFolder() when empty).
    explicit SingleInstance(const QString& folder = QString());
    ~SingleInstance() override;

    // True for the first copy, which then listens for later copies.
    bool tryBecomeFirst();
    // Asks the first copy to come to the front.
    void activateFirst();
    // Hands files to the first copy; true when it answered "ok".
    bool openInFirst(const QStringList& absolutePaths);

    // Decides a quit request: true when the window will close.
    std::function<bool()> quitHandler;

    // The whole command a client sends, and the client's side of one exchange.
    static QByteArray openCommand(const QStringList& absolutePaths);
    static QByteArray send(const QString& serverName, const QByteArray& command, int timeoutMs = 5000);

    QString serverName() const;

signals:
    void activationRequested();
    void openRequested(const QStringList& paths);
    // An "open" command went past the bounds: only `taken` paths were handed on.
    void openRequestCut(int taken);

private:
    void readCommand(QLocalSocket* socket);

    QString folder_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};

}  // namespace lexaro
