#include "HttpFetch.h"

#include <QElapsedTimer>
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

FetchResult httpGet(const QUrl& url, const FetchOptions& options,
                    const std::function<bool(const FetchHead&)>& onHead,
                    const std::function<bool(const char*, qint64)>& onData, qint64 blockSize) {
  if (!isHttpUrl(url)) return {FetchEnd::NoConnection, QStringLiteral("not an HTTP address")};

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
  FetchEnd limitEnd = FetchEnd::Complete;  // set when a limit ended the request
  QString limitReason;
  qint64 received = 0;
  QElapsedTimer clock;
  clock.start();
  QEventLoop loop;
  auto endByLimit = [&](FetchEnd end, const QString& reason) {
    if (limitEnd != FetchEnd::Complete) return;
    limitEnd = end;
    limitReason = reason;
    reply->abort();
  };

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
    if (options.maxBytes >= 0 && head.contentLength > options.maxBytes) {
      stopped = true;
      endByLimit(FetchEnd::TooLarge, QStringLiteral("the answer is larger than allowed"));
      return;
    }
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
      received += n;
      if (options.maxBytes >= 0 && received > options.maxBytes) {
        stopped = true;
        endByLimit(FetchEnd::TooLarge, QStringLiteral("the answer is larger than allowed"));
        return;
      }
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
  // Cancelling, the overall deadline and the average rate are watched together.
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, &loop, [&]() {
    if (options.cancel && options.cancel->load() && !cancelled) {
      cancelled = true;
      reply->abort();
      return;
    }
    const qint64 elapsed = clock.elapsed();
    if (options.deadlineMs > 0 && elapsed > options.deadlineMs)
      endByLimit(FetchEnd::TimedOut, QStringLiteral("the server took too long to answer"));
    else if (options.minBytesPerSecond > 0 && elapsed > options.graceMs &&
             received * 1000 < options.minBytesPerSecond * elapsed)
      endByLimit(FetchEnd::TimedOut, QStringLiteral("the download is too slow"));
  });
  watch.start(20);
  if (!reply->isFinished()) loop.exec();
  watch.stop();

  const QNetworkReply::NetworkError error = reply->error();
  const QString errorText = reply->errorString();
  delete reply;
  if (cancelled) return {FetchEnd::Cancelled, QStringLiteral("cancelled")};
  if (limitEnd != FetchEnd::Complete) return {limitEnd, limitReason};
  if (stopped) return {FetchEnd::Stopped, QString()};
  if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
    return {headSeen ? FetchEnd::ReadFailed : FetchEnd::NoConnection, QStringLiteral("no answer in time")};
  if (!headSeen) return {FetchEnd::NoConnection, errorText};
  if (error != QNetworkReply::NoError && !isStatusError(error))
    return {FetchEnd::ReadFailed, QStringLiteral("the transfer broke off")};
  return {FetchEnd::Complete, QString()};
}

}  // namespace vantrel
