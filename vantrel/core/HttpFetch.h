#pragma once

#include <QString>
#include <QUrl>
#include <atomic>
#include <functional>

namespace vantrel {

// What is known once the final response's headers have arrived.
struct FetchHead {
  int status = 0;
  qint64 contentLength = -1;  // -1: the response has no Content-Length
  QUrl finalUrl;
};

enum class FetchEnd {
  Complete,      // the whole body was handed over (whatever the status)
  NoConnection,  // no response at all: bad URL, refused, no host, time-out
  Stopped,       // a callback asked to stop
  ReadFailed,    // the response broke off after its headers
  Cancelled,     // the cancel flag was raised
  TimedOut,      // the deadline passed, or the body came too slowly
  TooLarge,      // the body (or its Content-Length) is over the limit
};

struct FetchResult {
  FetchEnd end = FetchEnd::NoConnection;
  QString reason;  // for the user, when the end is not Complete
};

struct FetchOptions {
  QString userAgent;
  bool identityEncoding = false;  // keep the body's bytes exactly as sent
  int transferTimeoutMs = 30000;  // no progress for this long ends the request
  int deadlineMs = 0;             // > 0: the whole request ends after this
  qint64 maxBytes = -1;           // >= 0: a longer body is refused
  // > 0: after `graceMs`, a body arriving slower than this on average is ended.
  qint64 minBytesPerSecond = 0;
  int graceMs = 0;
  const std::atomic_bool* cancel = nullptr;
};

// Blocking GET that streams the body through one `blockSize` buffer. Runs its
// own event loop, so it may be called on any thread, with or without a window.
// `onHead` is called once before any data; returning false stops the request.
// `onData` returning false stops it too.
FetchResult httpGet(const QUrl& url, const FetchOptions& options,
                 const std::function<bool(const FetchHead&)>& onHead,
                 const std::function<bool(const char*, qint64)>& onData,
                 qint64 blockSize = 10240);

// Only plain and TLS HTTP are fetched; a manifest must not be able to name a
// local file or another scheme.
bool isHttpUrl(const QUrl& url);

}  // namespace vantrel
