#include "CompareVersions.h"

#include <QStringList>
#include <array>
#include <climits>

namespace vantrel {
namespace {

using Components = std::array<long long, 4>;

bool isDigits(const QString& token) {
  for (QChar c : token)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

// Runs of dots are one separator; missing trailing components are 0.
bool parseVersion(const QString& text, Components* parts) {
  parts->fill(0);
  const QStringList tokens = text.split(QLatin1Char('.'), Qt::SkipEmptyParts);
  if (tokens.size() > 4) return false;
  for (int i = 0; i < tokens.size(); ++i) {
    if (!isDigits(tokens[i])) return false;
    bool ok = false;
    const long long value = tokens[i].toLongLong(&ok);
    // A component beyond a signed 32-bit integer cannot be compared faithfully.
    if (!ok || value > INT_MAX) return false;
    (*parts)[i] = value;
  }
  return true;
}

}  // namespace

int compareVersions(const QString& newVersion, const QString& curVersion) {
  Components a, b;
  if (!parseVersion(newVersion, &a)) return -21;
  if (!parseVersion(curVersion, &b)) return -22;
  for (int i = 0; i < 4; ++i) {
    if (a[i] > b[i]) return i < 2 ? 2 : 1;
    if (a[i] < b[i]) return -1;
  }
  return 0;
}

}  // namespace vantrel
