#include "LaunchArguments.h"

namespace vantrel {

QString fileNamePart(const QString& path) {
  QString clean = path;
  clean.remove(QLatin1Char('"'));
  return clean.mid(clean.lastIndexOf(QLatin1Char('/')) + 1);
}

bool parseLaunchArguments(const QStringList& args, LaunchArguments* out) {
  if (args.size() < 5) return false;
  out->currentVersion = args[0];
  out->appPath = args[1];
  out->appPath.remove(QLatin1Char('"'));
  out->baseUrl = args[2];
  out->manifestName = args[3];
  out->appName = args[4];
  // Absent or not a number means a silent start.
  bool ok = false;
  const int flag = args.size() > 5 ? args[5].trimmed().toInt(&ok) : 0;
  out->showFlag = ok ? flag : 0;
  out->appFileName = fileNamePart(out->appPath);
  return true;
}

}  // namespace vantrel
