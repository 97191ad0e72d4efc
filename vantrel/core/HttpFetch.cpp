#include "HttpFetch.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <vector>

namespace vantrel {
namespace {

// Errors Qt raises for an HTTP status (4xx, 5xx): the body was still received.
bool isStatusError(QNetworkReply::NetworkError error) {
  const int code = static_cast<int>(error);
  return (code >= 201 && code <= 299) || (code >= 401 && code <= 499);
}

}  // namespace

bool isHttpUrl(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return url.isValid() && !url.host().isEmpty() &&
         (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

FetchEnd httpGet(const QUrl& url, const FetchOptions& options,
                 const std::function<bool(const FetchHead&)>& onHead,
                 const std::function<bool(const char*, qint64)>& onData, qint64 blockSize) {
  if (!isHttpUrl(url)) return FetchEnd::NoConnection;

  QNetworkAccessManager manager;
  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::UserAgentHeader, options.userAgent);
  // Always from the server, never from a cache on the way.
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setRawHeader("Cache-Control", "no-cache");
  request.setRawHeader("Pragma", "no-cache");
  if (options.identityEncoding) request.setRawHeader("Accept-Encoding", "identity");
  request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  request.setTransferTimeout(options.transferTimeoutMs);

  QNetworkReply* reply = manager.get(request);
  reply->setReadBufferSize(blockSize);
  std::vector<char> buffer(static_cast<size_t>(blockSize));
  bool headSeen = false;
  bool stopped = false;
  bool cancelled = false;
  QEventLoop loop;

  // The head is taken when the first data or the end arrives, so redirect
  // responses in between are never mistaken for the final one.
  auto takeHead = [&]() {
    if (headSeen || stopped) return;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) return;
    headSeen = true;
    FetchHead head;
    head.status = status.toInt();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    head.contentLength = length.isValid() ? length.toLongLong() : -1;
    head.finalUrl = reply->url();
    if (!onHead(head)) {
      stopped = true;
      reply->abort();
    }
  };
  auto drain = [&]() {
    takeHead();
    while (headSeen && !stopped && reply->bytesAvailable() > 0) {
      const qint64 n = reply->read(buffer.data(), blockSize);
      if (n <= 0) break;
      if (!onData(buffer.data(), n)) {
        stopped = true;
        reply->abort();
      }
    }
  };

  QObject::connect(reply, &QNetworkReply::readyRead, &loop, drain);
  QObject::connect(reply, &QNetworkReply::finished, &loop, [&]() {
    drain();
    loop.quit();
  });
  QTimer cancelPoll;
  if (options.cancel) {
    QObject::connect(&cancelPoll, &QTimer::timeout, &loop, [&]() {
      if (options.cancel->load() && !cancelled) {
        cancelled = true;
        reply->abort();
      }
    });
    cancelPoll.start(50);
  }
  if (!reply->isFinished()) loop.exec();
  cancelPoll.stop();

  const QNetworkReply::NetworkError error = reply->error();
  delete reply;
  if (cancelled) return FetchEnd::Cancelled;
  if (stopped) return FetchEnd::Stopped;
  if (!headSeen) return FetchEnd::NoConnection;
  if (error != QNetworkReply::NoError && !isStatusError(error)) return FetchEnd::ReadFailed;
  return FetchEnd::Complete;
}

}  // namespace vantrel
