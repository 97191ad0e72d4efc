#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

// A small HTTP server on 127.0.0.1 and a free port, answering from a table of
// paths on its own thread, one connection at a time.
class TestHttpServer {
 public:
  struct Route {
    int status = 200;
    QByteArray body;
    bool sendLength = true;  // false: no Content-Length, the end is the close
    qint64 declaredLength = -1;  // a Content-Length other than the body's size
    int pauseEvery = -1;     // after every so many bytes of the body, a pause
    int pauseMs = 0;
  };

  TestHttpServer();
  ~TestHttpServer();

  void set(const QString& path, const Route& route);
  void set(const QString& path, const QByteArray& body);
  QString baseUrl() const;  // ends with '/'
  int port() const { return m_port; }
  int requestCount() const { return m_requests.load(); }
  QStringList requested() const;

 private:
  void serve();
  void answer(int client);

  int m_listen = -1;
  int m_port = 0;
  std::atomic_bool m_stop{false};
  std::atomic_int m_requests{0};
  mutable std::mutex m_mutex;
  std::map<std::string, Route> m_routes;
  QStringList m_requested;
  std::thread m_thread;
};

// A port on 127.0.0.1 where nothing listens.
int closedPort();
