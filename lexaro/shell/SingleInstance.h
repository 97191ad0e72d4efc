#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

namespace lexaro {

// One running copy per user: a lock file and a local socket, both named by
// the marker text, in the user's runtime folder.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kMarker = "tavo pdf convert 20150708143056";

    // folder: where the lock and the socket live (the runtime folder when empty).
    explicit SingleInstance(const QString& folder = QString());
    ~SingleInstance() override;

    // True for the first copy, which then listens for later copies.
    bool tryBecomeFirst();
    // Asks the first copy to come to the front.
    void activateFirst();

signals:
    void activationRequested();

private:
    QString folder_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};

}  // namespace lexaro
