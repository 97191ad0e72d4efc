#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <memory>

namespace vantrel {

// One updater per user: a lock file decides who runs, and a local socket
// beside it lets a second copy ask the first to bring its window forward.
class SingleInstance : public QObject {
  Q_OBJECT
 public:
  // `folder` holds the lock and the socket; channelFolder() by default.
  explicit SingleInstance(const QString& folder = QString(), QObject* parent = nullptr);

  // True when this process is the only updater; it then listens for others.
  bool acquire();
  // Asks the running updater to come forward.
  void notifyRunning();

 signals:
  void raiseRequested();

 private:
  QString m_lockPath;
  QString m_socketPath;
  std::unique_ptr<QLockFile> m_lock;
  QLocalServer m_server;
};

}  // namespace vantrel
