#include "UpdateChecker.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QFileInfo>
#include <QUrl>

#include "CompareVersions.h"
#include "HttpFetch.h"
#include "IssueRecord.h"
#include "PrivateFiles.h"
#include "SignatureCheck.h"

namespace vantrel {
namespace {

constexpr int kFetched = -1;  // fetch() succeeded; any other value is an outcome

bool namesADigest(const QString& digestText) {
  static const QRegularExpression sha256(QStringLiteral("(^|[\\s,])[0-9A-Fa-f]{64}($|[\\s,])"));
  return sha256.match(digestText).hasMatch();
}

}  // namespace

bool isPlainFileName(const QString& name) {
  return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
         !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
         !name.contains(QChar(0));
}

UpdateChecker::UpdateChecker(const UpdateSettings& settings) : m_settings(settings) {}

int UpdateChecker::fetch(const QUrl& url, qint64 maxBytes, int deadlineMs, QByteArray* body) {
  int& status = m_status;
  status = 0;
  FetchOptions options;
  options.userAgent = QStringLiteral("VantrelAgent");
  options.cancel = m_cancel;
  options.transferTimeoutMs = m_settings.stallTimeoutMs;
  options.deadlineMs = qMax(1, deadlineMs);
  options.maxBytes = maxBytes;
  const FetchResult result = httpGet(
      url, options,
      [&](const FetchHead& head) {
        status = head.status;
        return status == 200;
      },
      [&](const char* data, qint64 size) {
        body->append(data, size);
        return true;
      },
      4096);
  if (result.end == FetchEnd::Complete) return kFetched;
  if (result.end == FetchEnd::Cancelled) return CHECK_NONE;
  if (result.end == FetchEnd::TooLarge) return CHECK_BAD_MANIFEST;
  m_reason = result.end == FetchEnd::Stopped ? QStringLiteral("the server answered %1").arg(status) : result.reason;
  return CHECK_NO_CONNECTION;
}

int UpdateChecker::acceptSigned(const QByteArray& manifestBytes, const QByteArray& signatureFile) {
  if (m_settings.publicKey.isEmpty()) return CHECK_NO_KEY;
  if (!signatureValid(m_settings.publicKey, manifestBytes, signatureFromFile(signatureFile))) return CHECK_REFUSED;
  Manifest manifest;
  if (!readManifest(manifestBytes, &manifest)) return CHECK_BAD_MANIFEST;
  // Without a digest nothing binds the file to this signature.
  if (!namesADigest(manifest.digest)) return CHECK_REFUSED;
  if (manifest.size < 0 || manifest.issued == 0) return CHECK_BAD_MANIFEST;
  // Without the record the next check could not tell a replay: refused.
  switch (IssueRecord(m_settings.stateRoot).accept(manifest.issued, &m_reason)) {
    case IssueRecord::Acceptance::Older: return CHECK_REPLAYED;
    case IssueRecord::Acceptance::NotStored: return CHECK_UNRECORDED;
    case IssueRecord::Acceptance::Accepted: break;
  }
  m_manifest = manifest;
  return kFetched;
}

int UpdateChecker::checkForUpdate(const QString& baseUrl, const QString& curVersion,
                                  const QString& manifestName, const QString& appPath) {
  m_manifest = Manifest();
  m_reason.clear();
  const QUrl url(baseUrl + manifestName, QUrl::TolerantMode);
  if (!isHttpUrl(url)) {
    m_reason = QStringLiteral("the address is not an HTTP address");
    return CHECK_NO_CONNECTION;
  }
  // The manifest and its signature share one deadline.
  QElapsedTimer clock;
  clock.start();
  QByteArray manifestBytes, signatureFile;
  int outcome = fetch(url, m_settings.manifestMaxBytes, m_settings.manifestDeadlineMs, &manifestBytes);
  if (outcome != kFetched) return outcome;
  const QUrl signatureUrl(baseUrl + manifestName + QStringLiteral(".sig"), QUrl::TolerantMode);
  const int left = m_settings.manifestDeadlineMs - static_cast<int>(clock.elapsed());
  outcome = fetch(signatureUrl, m_settings.signatureMaxBytes, left, &signatureFile);
  // A missing signature is a refusal, not a connection problem.
  if (outcome == CHECK_NO_CONNECTION && m_status != 0 && m_status != 200) {
    m_reason.clear();
    return m_settings.publicKey.isEmpty() ? CHECK_NO_KEY : CHECK_REFUSED;
  }
  if (outcome != kFetched) return outcome;
  outcome = acceptSigned(manifestBytes, signatureFile);
  if (outcome != kFetched) return outcome;

  if (curVersion.isEmpty()) return CHECK_NO_VERSION;
  switch (compareVersions(m_manifest.version, curVersion)) {
    case 1: outcome = CHECK_FILE_UPDATE; break;
    case 2: outcome = CHECK_SETUP_UPDATE; break;
    default: return CHECK_UP_TO_DATE;
  }
  if (!appPath.isEmpty() && !folderWritable(QFileInfo(appPath).absolutePath())) return CHECK_SYSTEM_WIDE;
  return outcome;
}

}  // namespace vantrel
