#pragma once

#include <QString>
#include <atomic>

#include "CheckOutcome.h"
#include "Manifest.h"

namespace vantrel {

// The update checker: fetches the release manifest and decides which kind of
// update, if any, applies to the running version.
class UpdateChecker {
 public:
  UpdateChecker();

  // Blocks until the network work is done; fills manifest().
  int checkForUpdate(const QString& baseUrl, const QString& curVersion, const QString& manifestName);

  // Where the local copy of the manifest goes; the user's temporary folder by default.
  void setTempFolder(const QString& folder) { m_tempFolder = folder; }
  // Lets a window that is closing end a check in progress.
  void setCancelFlag(const std::atomic_bool* cancel) { m_cancel = cancel; }

  // The release entry of the last manifest read; empty when none was.
  const Manifest& manifest() const { return m_manifest; }

 private:
  Manifest m_manifest;
  QString m_tempFolder;
  const std::atomic_bool* m_cancel = nullptr;
};

// A file name taken from outside that may be used inside a folder: refuses
// empty, ".", ".." and anything with a path separator or a NUL.
bool isPlainFileName(const QString& name);

}  // namespace vantrel
