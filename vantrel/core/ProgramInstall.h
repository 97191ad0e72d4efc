#pragma once

#include <QString>

#include "UpdateSettings.h"

namespace vantrel {

struct InstallRequest {
  QString appPath;  // the program to replace
  QString newPath;  // the downloaded program beside it
  QString digest;   // the signed manifest's digest text
  UpdateSettings settings;
};

struct InstallResult {
  bool ok = false;
  bool busy = false;  // the running program is converting; the download is kept
  QString error;      // as the user reads it
  qint64 pid = -1;    // of the started program
};

// Checks the digest again, runs the new program with --version, ends the
// running copy (asked first), keeps the current program as a rollback copy,
// renames the new one into place and starts it. When the start fails the
// rollback copy is renamed back and started. At no point is there no program
// under `appPath`; on success the previous program stays as "<program>.old".
InstallResult installProgram(const InstallRequest& request);

}  // namespace vantrel
