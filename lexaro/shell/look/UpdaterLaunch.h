#pragma once

#include <QString>
#include <QStringList>

namespace lexaro {

// The six arguments the updater gets, in order: product version, this
// program's path, release base URL, manifest name, product name, show flag.
QStringList updaterArguments(bool show, const QString& programPath, const QString& releaseBaseUrl);

// Starts the updater from the application folder with those arguments, as an
// argument vector (no shell), without waiting. Silent in every case; returns
// whether a process was started.
bool launchUpdater(bool show);

}  // namespace lexaro
