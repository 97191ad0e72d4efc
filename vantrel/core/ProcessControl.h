#pragma once

#include <QString>

namespace vantrel {

// Process id of the first running process (lowest id, other than this one)
// whose executable's file name equals `fileName` regardless of case, or -1.
qint64 findProcessByName(const QString& fileName);

// The in-place installation: ends the running program, deletes a previous
// ".old", renames the program file to ".old", moves `downloadPath` into its
// place with the program's permissions and starts it. On a failed delete or
// rename the remaining steps are skipped and `error` says which step failed.
bool replaceAndRelaunch(const QString& appPath, const QString& appFileName,
                        const QString& downloadPath, QString* error);

}  // namespace vantrel
