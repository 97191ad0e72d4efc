#include "LaunchArguments.h"

namespace vantrel {

QString FileNamePart(const QString& path) {
  QString clean = path;
  clean.remove(QLatin1Char('"'));
  return clean.mid(clean.lastIndexOf(QLatin1Char('/')) + 1);
}

bool ParseLaunchArguments(const QStringList& args, LaunchArguments* out) {
  if (args.size() < 5) return false;
  out->m_strCurVersion = args[0];
  out->m_strAppPath = args[1];
  out->m_strAppPath.remove(QLatin1Char('"'));
  out->m_strBaseUrl = args[2];
  out->m_strManifestName = args[3];
  out->m_strAppName = args[4];
  // Absent or not a number means a silent start.
  bool ok = false;
  const int flag = args.size() > 5 ? args[5].trimmed().toInt(&ok) : 0;
  out->m_nShowUI = ok ? flag : 0;
  out->m_strAppFileName = FileNamePart(out->m_strAppPath);
  return true;
}

}  // namespace vantrel
