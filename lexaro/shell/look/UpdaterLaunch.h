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

// Whether Lexaro may update itself from this application folder: not when
// the folder is not writable, or lies under /usr/ (a package install, which
// the package manager updates, even for root).
bool selfUpdateAllowed(const QString& appFolder);
inline constexpr const char* kSystemWideUpdateText =
    "Lexaro is installed system-wide; update it with your package manager.";

}  // namespace lexaro
