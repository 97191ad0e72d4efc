#pragma once

#include <QString>
#include <QUrl>
#include <atomic>

#include "CheckOutcome.h"
#include "Manifest.h"
#include "UpdateSettings.h"

namespace vantrel {

// The update checker: fetches the release manifest and its detached signature
// ("<manifest>.sig"), accepts it only when the signature verifies under the
// release key, it names a digest, size and issue number, and it is not older
// than one accepted before; then decides which kind of update, if any, applies.
class UpdateChecker {
 public:
  explicit UpdateChecker(const UpdateSettings& settings = UpdateSettings());

  // Blocks until the network work is done; fills manifest() once the manifest
  // is accepted. `appPath`, when given, is the program an update would
  // replace: a newer release for a folder this user cannot write is
  // CHECK_SYSTEM_WIDE.
  int checkForUpdate(const QString& baseUrl, const QString& curVersion, const QString& manifestName,
                     const QString& appPath = QString());

  // Lets a window that is closing end a check in progress.
  void setCancelFlag(const std::atomic_bool* cancel) { m_cancel = cancel; }

  // The release entry of the last accepted manifest; empty when none was.
  const Manifest& manifest() const { return m_manifest; }
  // Why the server could not be reached, for CHECK_NO_CONNECTION.
  const QString& reason() const { return m_reason; }

 private:
  int fetch(const QUrl& url, qint64 maxBytes, int deadlineMs, QByteArray* body);
  int acceptSigned(const QByteArray& manifestBytes, const QByteArray& signatureFile);

  UpdateSettings m_settings;
  Manifest m_manifest;
  QString m_reason;
  int m_status = 0;  // of the last response, 0 when none came
  const std::atomic_bool* m_cancel = nullptr;
};

// A file name taken from outside that may be used inside a folder: refuses
// empty, ".", ".." and anything with a path separator or a NUL.
bool isPlainFileName(const QString& name);

}  // namespace vantrel
