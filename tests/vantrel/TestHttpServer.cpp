#include "TestHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace {

int bindLoopback(int* port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket");
  int yes = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) throw std::runtime_error("bind");
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  *port = ntohs(addr.sin_port);
  return fd;
}

bool sendAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

TestHttpServer::TestHttpServer() {
  m_listen = bindLoopback(&m_port);
  ::listen(m_listen, 16);
  m_thread = std::thread([this]() { serve(); });
}

TestHttpServer::~TestHttpServer() {
  m_stop = true;
  m_thread.join();
  ::close(m_listen);
}

void TestHttpServer::set(const QString& path, const Route& route) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_routes[path.toStdString()] = route;
}

void TestHttpServer::set(const QString& path, const QByteArray& body) {
  Route route;
  route.body = body;
  set(path, route);
}

QString TestHttpServer::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_port); }

QStringList TestHttpServer::requested() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_requested;
}

void TestHttpServer::serve() {
  while (!m_stop) {
    pollfd p{m_listen, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    answer(client);
    ::close(client);
  }
}

void TestHttpServer::answer(int client) {
  std::string request;
  char buffer[4096];
  while (request.find("\r\n\r\n") == std::string::npos) {
    pollfd p{client, POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0) return;
    const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    request.append(buffer, static_cast<size_t>(n));
  }
  const size_t start = request.find(' ') + 1;
  const std::string path = request.substr(start, request.find(' ', start) - start);
  ++m_requests;

  Route route;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requested << QString::fromStdString(path);
    auto found = m_routes.find(path);
    if (found != m_routes.end()) {
      route = found->second;
    } else {
      route.status = 404;
      route.body = "<html><body>Not Found</body></html>";
    }
  }
  std::string head = "HTTP/1.1 " + std::to_string(route.status) + (route.status == 200 ? " OK" : " Error") +
                     "\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n";
  if (route.sendLength) {
    const qint64 length = route.declaredLength >= 0 ? route.declaredLength : route.body.size();
    head += "Content-Length: " + std::to_string(length) + "\r\n";
  }
  head += "\r\n";
  if (!sendAll(client, head.data(), head.size())) return;
  const char* body = route.body.constData();
  size_t size = static_cast<size_t>(route.body.size());
  const size_t step = route.pauseEvery > 0 ? static_cast<size_t>(route.pauseEvery) : size;
  while (size > 0) {
    const size_t n = std::min(step, size);
    if (!sendAll(client, body, n)) return;
    body += n;
    size -= n;
    if (size > 0) std::this_thread::sleep_for(std::chrono::milliseconds(route.pauseMs));
  }
  ::shutdown(client, SHUT_WR);
  // Let the client read everything before the socket goes.
  pollfd p{client, POLLIN, 0};
  while (::poll(&p, 1, 2000) > 0 && ::recv(client, buffer, sizeof buffer, 0) > 0) {
  }
}

int closedPort() {
  int port = 0;
  const int fd = bindLoopback(&port);
  ::close(fd);
  return port;
}
