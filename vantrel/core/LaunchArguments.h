#pragma once

#include <QString>
#include <QStringList>

namespace vantrel {

// The positional arguments the launching product passes.
struct LaunchArguments {
  QString m_strCurVersion;
  QString m_strAppPath;      // double quotes removed
  QString m_strBaseUrl;
  QString m_strManifestName;
  QString m_strAppName;
  int m_nShowUI = 0;
  QString m_strAppFileName;  // last segment of m_strAppPath
};

// `args` excludes the program name. False when fewer than five are given.
bool ParseLaunchArguments(const QStringList& args, LaunchArguments* out);

// The file-name part of a program path, after its last separator.
QString FileNamePart(const QString& path);

}  // namespace vantrel
