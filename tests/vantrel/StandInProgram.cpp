// A stand-in for the running Lexaro, copied by the tests under a unique path:
//   --version                     answers like Lexaro
//   serve <channel folder> <ok|busy|silent>   holds the single-instance channel
//   (no arguments)                writes "<own path>.started" and runs a while
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <cstdio>

namespace {

int serve(const QString& folder, const QString& mode) {
  QLocalServer server;
  const QString name = QDir(folder).filePath(QStringLiteral("lexaro-instance"));
  QLocalServer::removeServer(name);
  if (!server.listen(name)) return 3;
  QFile ready(QCoreApplication::applicationFilePath() + QStringLiteral(".serving"));
  if (ready.open(QIODevice::WriteOnly)) ready.close();
  QObject::connect(&server, &QLocalServer::newConnection, [&]() {
    QLocalSocket* socket = server.nextPendingConnection();
    QObject::connect(socket, &QLocalSocket::readyRead, [socket, mode]() {
      if (!socket->readAll().startsWith("quit")) return;
      if (mode == QLatin1String("ok")) {
        socket->write("ok\n");
        socket->flush();
        QTimer::singleShot(100, qApp, &QCoreApplication::quit);
      } else if (mode == QLatin1String("busy")) {
        socket->write("busy\n");
        socket->flush();
      }
    });
  });
  QTimer::singleShot(60000, qApp, &QCoreApplication::quit);
  return QCoreApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.value(0) == QLatin1String("--version")) {
    std::puts("lexaro 9.9.9");
    return 0;
  }
  if (args.size() == 3 && args[0] == QLatin1String("serve")) return serve(args[1], args[2]);
  QFile mark(app.applicationFilePath() + QStringLiteral(".started"));
  if (mark.open(QIODevice::WriteOnly)) mark.write("started\n");
  mark.close();
  QTimer::singleShot(20000, &app, &QCoreApplication::quit);
  return app.exec();
}
