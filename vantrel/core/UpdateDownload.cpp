#include "UpdateDownload.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QUrl>
#include <memory>

#include "CheckOutcome.h"
#include "HttpFetch.h"
#include "Manifest.h"
#include "ProgressText.h"
#include "PrivateFiles.h"
#include "UpdateChecker.h"
#include "UpdateMessages.h"

#include <unistd.h>

namespace vantrel {
namespace {

constexpr qint64 kBlockSize = 10240;
constexpr qint64 kSpeedWindowMs = 1000;

DownloadResult failed(const QString& why) {
  DownloadResult result;
  result.error = why;
  return result;
}

// Counters of one download and the texts made from them.
class ProgressMeter {
 public:
  explicit ProgressMeter(qint64 total) { m_state.total = total; }

  const DownloadProgress& start() {
    m_state.totalText = formatTotalSize(m_state.total);
    m_state.downloadedText = formatDownloadedSize(0);
    m_state.percentText = formatPercent(0, m_state.total);
    m_window.start();
    return m_state;
  }

  const DownloadProgress& add(qint64 bytes) {
    m_state.downloaded += bytes;
    m_windowBytes += bytes;
    m_state.downloadedText = formatDownloadedSize(m_state.downloaded);
    m_state.percentText = formatPercent(m_state.downloaded, m_state.total);
    m_state.speedChanged = false;
    const qint64 elapsed = m_window.elapsed();
    if (elapsed > kSpeedWindowMs) {
      m_state.speedChanged = true;
      m_state.speedText = formatSpeed(static_cast<std::uint64_t>(m_windowBytes), static_cast<std::uint64_t>(elapsed));
      const qint64 bytesPerMs = m_windowBytes / elapsed;
      if (bytesPerMs != 0 && m_state.total >= 0) {
        const qint64 left = qMax<qint64>(0, m_state.total - m_state.downloaded);
        m_state.timeText = formatRemainTime(static_cast<std::uint64_t>(left / bytesPerMs / 1000));
      } else {
        m_state.timeText = unknownText();
      }
      m_windowBytes = 0;
      m_window.restart();
    }
    return m_state;
  }

 private:
  DownloadProgress m_state;
  qint64 m_windowBytes = 0;
  QElapsedTimer m_window;
};

}  // namespace

bool installerNameFromUrl(const QString& url, QString* name, QString* error) {
  // The name comes from the server and must stay inside the private folder.
  const QString urlPath = QUrl(url, QUrl::TolerantMode).path(QUrl::FullyEncoded);
  const QString segment = QUrl::fromPercentEncoding(urlPath.mid(urlPath.lastIndexOf(QLatin1Char('/')) + 1).toUtf8());
  if (!isPlainFileName(segment)) {
    *error = QStringLiteral("the update URL does not end in a usable file name");
    return false;
  }
  *name = segment;
  return true;
}

namespace {

// The file being written and what to remove when the download fails.
struct Target {
  int fd = -1;
  QString path;
  QString privateFolder;  // for an installer

  void discard() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    if (!path.isEmpty()) ::unlink(QFile::encodeName(path).constData());
    removePrivateFolder(privateFolder);
  }
};

bool openTarget(const DownloadRequest& request, Target* target, QString* error) {
  if (request.outcome == CHECK_FILE_UPDATE) {
    target->fd = createUniqueBeside(request.appPath, &target->path);
    if (target->fd < 0) *error = savedFailedMessage(QStringLiteral("the application folder cannot be written"));
    return target->fd >= 0;
  }
  QString name, why;
  if (request.outcome != CHECK_SETUP_UPDATE || !installerNameFromUrl(request.url, &name, &why)) {
    *error = refusedMessage();
    return false;
  }
  if (!makePrivateFolder(request.settings.cacheRoot, &target->privateFolder, &why)) {
    *error = savedFailedMessage(why);
    return false;
  }
  target->path = QDir(target->privateFolder).filePath(name);
  target->fd = createExclusive(target->path, 0600);
  if (target->fd < 0) {
    target->path.clear();
    *error = savedFailedMessage(QStringLiteral("cannot create %1").arg(name));
    return false;
  }
  return true;
}

}  // namespace

DownloadResult downloadUpdate(const DownloadRequest& request,
                              const std::function<void(const DownloadProgress&)>& onProgress) {
  const QUrl url(request.url, QUrl::TolerantMode);
  if (!isHttpUrl(url)) return failed(unreachableMessage(QStringLiteral("the update address is not an HTTP address")));
  // Only a digest from the signed manifest vouches for what arrives.
  if (request.digest.trimmed().isEmpty() || request.maxBytes < 0) return failed(refusedMessage());
  QString name, why;
  if (request.outcome == CHECK_SETUP_UPDATE && !installerNameFromUrl(request.url, &name, &why)) return failed(refusedMessage());

  Target target;
  QCryptographicHash sha(QCryptographicHash::Sha256);
  std::unique_ptr<ProgressMeter> meter;
  int status = 0;
  bool writeFailed = false;
  QString openError;

  FetchOptions options;
  options.userAgent = QStringLiteral("vantrel");
  options.identityEncoding = true;
  options.cancel = request.cancel;
  options.transferTimeoutMs = request.settings.stallTimeoutMs;
  options.maxBytes = request.maxBytes;
  options.minBytesPerSecond = request.settings.fileMinBytesPerSecond;
  options.graceMs = request.settings.fileGraceMs;
  const FetchResult end = httpGet(
      url, options,
      [&](const FetchHead& head) {
        status = head.status;
        if (status != 200 || !openTarget(request, &target, &openError)) return false;
        meter = std::make_unique<ProgressMeter>(head.contentLength);
        onProgress(meter->start());
        return true;
      },
      [&](const char* data, qint64 size) {
        if (!writeAll(target.fd, data, size)) {
          writeFailed = true;
          return false;
        }
        sha.addData(QByteArrayView(data, size));
        onProgress(meter->add(size));
        return true;
      },
      kBlockSize);

  const bool complete = end.end == FetchEnd::Complete && status == 200 && ::fsync(target.fd) == 0;
  if (!complete || !digestListed(request.digest, sha.result().toHex())) {
    target.discard();
    switch (end.end) {
      case FetchEnd::Cancelled: return failed(QStringLiteral("cancelled"));
      case FetchEnd::TooLarge: return failed(tooLargeMessage());
      case FetchEnd::Stopped:
        // A callback stopped it: the file could not be made or written, or the status was wrong.
        if (!openError.isEmpty()) return failed(openError);
        if (writeFailed) return failed(savedFailedMessage(QStringLiteral("writing failed; is the disk full?")));
        return failed(unreachableMessage(QStringLiteral("the server answered %1").arg(status)));
      case FetchEnd::Complete:
        if (status != 200) return failed(unreachableMessage(QStringLiteral("the server answered %1").arg(status)));
        // Complete, but not what the signed manifest names.
        return failed(refusedMessage());
      default: return failed(unreachableMessage(end.reason));
    }
  }
  ::close(target.fd);
  DownloadResult result;
  result.ok = true;
  result.path = target.path;
  return result;
}

}  // namespace vantrel
