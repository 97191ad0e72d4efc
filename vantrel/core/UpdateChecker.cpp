#include "UpdateChecker.h"

#include <QDir>
#include <QSaveFile>
#include <QUrl>

#include "CompareVersions.h"
#include "HttpFetch.h"

namespace vantrel {

bool isPlainFileName(const QString& name) {
  return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
         !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
         !name.contains(QChar(0));
}

UpdateChecker::UpdateChecker() : m_tempFolder(QDir::tempPath()) {}

int UpdateChecker::checkForUpdate(const QString& baseUrl, const QString& curVersion,
                               const QString& manifestName) {
  m_manifest = Manifest();
  const QUrl url(baseUrl + manifestName, QUrl::TolerantMode);
  if (!isHttpUrl(url)) return CHECK_NO_CONNECTION;

  // The local copy keeps only the manifest's own file name.
  const QString localName = manifestName.mid(manifestName.lastIndexOf(QLatin1Char('/')) + 1);
  const QString localPath = QDir(m_tempFolder).filePath(localName);

  QSaveFile copy(localPath);
  FetchOptions options;
  options.userAgent = QStringLiteral("VantrelAgent");
  options.cancel = m_cancel;
  const FetchEnd end = httpGet(
      url, options,
      // An error page is kept like any response and then fails as a manifest.
      [&](const FetchHead&) { return isPlainFileName(localName) && copy.open(QIODevice::WriteOnly); },
      [&](const char* data, qint64 size) { return copy.write(data, size) == size; }, 4096);
  if (end == FetchEnd::NoConnection) return CHECK_NO_CONNECTION;
  if (end != FetchEnd::Complete || !copy.commit()) return CHECK_BAD_MANIFEST;

  Manifest manifest;
  if (!readManifest(localPath, &manifest)) return CHECK_BAD_MANIFEST;
  m_manifest = manifest;

  if (curVersion.isEmpty()) return CHECK_NO_VERSION;
  switch (compareVersions(m_manifest.version, curVersion)) {
    case 1: return CHECK_FILE_UPDATE;
    case 2: return CHECK_SETUP_UPDATE;
    default: return CHECK_UP_TO_DATE;
  }
}

}  // namespace vantrel
