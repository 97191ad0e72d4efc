#pragma once

#include <QString>

namespace vantrel {

// 2: `newVersion` is larger in its first or second component; 1: larger in the
// third or fourth only; 0: equal; -1: smaller; -21: `newVersion` malformed;
// -22: `curVersion` malformed.
int compareVersions(const QString& newVersion, const QString& curVersion);

}  // namespace vantrel
