#include "UpdateDownload.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QSaveFile>
#include <QUrl>
#include <memory>

#include "CheckOutcome.h"
#include "HttpFetch.h"
#include "Manifest.h"
#include "ProgressText.h"
#include "UpdateChecker.h"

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

bool downloadTargetPath(int outcome, const QString& url, const QString& appPath,
                        const QString& tempFolder, QString* path, QString* error) {
  if (outcome == CHECK_FILE_UPDATE) {
    QString program = appPath;
    program.remove(QLatin1Char('"'));
    *path = program + QStringLiteral(".new");
    return true;
  }
  if (outcome != CHECK_SETUP_UPDATE) {
    *error = QStringLiteral("no update to download");
    return false;
  }
  // The installer keeps the name that ends its URL, but that name comes from
  // the server and must stay inside the temporary folder.
  const QString urlPath = QUrl(url, QUrl::TolerantMode).path(QUrl::FullyEncoded);
  const QString segment = QUrl::fromPercentEncoding(urlPath.mid(urlPath.lastIndexOf(QLatin1Char('/')) + 1).toUtf8());
  if (!isPlainFileName(segment)) {
    *error = QStringLiteral("the update URL does not end in a usable file name");
    return false;
  }
  *path = QDir(tempFolder).filePath(segment);
  return true;
}

DownloadResult downloadUpdate(const DownloadRequest& request,
                              const std::function<void(const DownloadProgress&)>& onProgress) {
  const QUrl url(request.url, QUrl::TolerantMode);
  if (!isHttpUrl(url)) return failed(QStringLiteral("the update URL is not an HTTP address"));
  QString target, why;
  if (!downloadTargetPath(request.outcome, request.url, request.appPath, request.tempFolder, &target, &why))
    return failed(why);
  // Without a digest only a TLS connection vouches for what arrives.
  const bool hasDigest = !request.digest.trimmed().isEmpty();
  if (!hasDigest && url.scheme().toLower() != QLatin1String("https"))
    return failed(QStringLiteral("an update over plain HTTP needs a digest in the manifest"));

  QSaveFile file(target);
  QCryptographicHash sha(QCryptographicHash::Sha256);
  std::unique_ptr<ProgressMeter> meter;
  int status = 0;

  FetchOptions options;
  options.userAgent = QStringLiteral("vantrel");
  options.identityEncoding = true;
  options.cancel = request.cancel;
  const FetchEnd end = httpGet(
      url, options,
      [&](const FetchHead& head) {
        status = head.status;
        if (status != 200 || !file.open(QIODevice::WriteOnly)) return false;
        meter = std::make_unique<ProgressMeter>(head.contentLength);
        onProgress(meter->start());
        return true;
      },
      [&](const char* data, qint64 size) {
        if (file.write(data, size) != size) return false;
        sha.addData(QByteArrayView(data, size));
        onProgress(meter->add(size));
        return true;
      },
      kBlockSize);

  if (end == FetchEnd::NoConnection) return failed(QStringLiteral("no connection to the server"));
  if (end == FetchEnd::Cancelled) return failed(QStringLiteral("cancelled"));
  if (status != 200) return failed(QStringLiteral("the server answered %1").arg(status));
  if (end != FetchEnd::Complete) return failed(QStringLiteral("the download broke off or could not be written"));
  if (hasDigest && !digestListed(request.digest, sha.result().toHex())) {
    file.cancelWriting();
    return failed(QStringLiteral("the downloaded file does not match the manifest's digest"));
  }
  if (!file.commit()) return failed(QStringLiteral("the downloaded file could not be put in place"));
  DownloadResult result;
  result.ok = true;
  result.path = target;
  return result;
}

}  // namespace vantrel
