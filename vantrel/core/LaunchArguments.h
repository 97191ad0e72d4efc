#pragma once

#include <QString>
#include <QStringList>

namespace vantrel {

// The positional arguments the launching product passes.
struct LaunchArguments {
  QString currentVersion;
  QString appPath;      // double quotes removed
  QString baseUrl;
  QString manifestName;
  QString appName;
  int showFlag = 0;
  QString appFileName;  // last segment of appPath
};

// `args` excludes the program name. False when fewer than five are given.
bool parseLaunchArguments(const QStringList& args, LaunchArguments* out);

// The file-name part of a program path, after its last separator.
QString fileNamePart(const QString& path);

}  // namespace vantrel
