#pragma once

#include <QString>
#include <atomic>

#include "CheckOutcome.h"
#include "Manifest.h"

namespace vantrel {

// The update checker: fetches the release manifest and decides which kind of
// update, if any, applies to the running version.
class CVantreler {
 public:
  CVantreler();

  // Blocks until the network work is done; fills the manifest fields.
  int CheckForUpdate(const QString& baseUrl, const QString& curVersion, const QString& manifestName);

  // Where the local copy of the manifest goes; the user's temporary folder by default.
  void SetTempFolder(const QString& folder) { m_tempFolder = folder; }
  // Lets a window that is closing end a check in progress.
  void SetCancelFlag(const std::atomic_bool* cancel) { m_cancel = cancel; }

  QString m_strVersion;
  QString m_strSetupUrl;
  QString m_strFileUrl;
  QString m_strNotes;
  QString m_strDigest;

 private:
  void ClearFields();

  QString m_tempFolder;
  const std::atomic_bool* m_cancel = nullptr;
};

// A file name taken from outside that may be used inside a folder: refuses
// empty, ".", ".." and anything with a path separator or a NUL.
bool IsPlainFileName(const QString& name);

}  // namespace vantrel
