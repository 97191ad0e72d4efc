#pragma once

#include <QString>
#include <atomic>
#include <functional>

namespace vantrel {

struct DownloadRequest {
  int outcome = 0;        // CHECK_FILE_UPDATE or CHECK_SETUP_UPDATE
  QString url;            // of the replacement file or of the installer
  QString appPath;        // program file an in-place update replaces
  QString tempFolder;     // where an installer lands
  QString digest;         // the manifest's digest text; may be empty
  const std::atomic_bool* cancel = nullptr;
};

// One step of progress, already as the texts the downloading view shows.
struct DownloadProgress {
  qint64 total = -1;  // -1: unknown size
  qint64 downloaded = 0;
  QString totalText;
  QString downloadedText;
  QString percentText;
  bool speedChanged = false;  // speedText and timeText are new
  QString speedText;
  QString timeText;
};

struct DownloadResult {
  bool ok = false;
  QString path;   // the final local file, present only when ok
  QString error;  // why it failed, for diagnostics
};

// Local path of the update: the program path with ".new" appended for an
// in-place update, the URL's last segment inside `tempFolder` for an installer.
bool downloadTargetPath(int outcome, const QString& url, const QString& appPath,
                        const QString& tempFolder, QString* path, QString* error);

// Streams the update into a temporary name beside the target and renames it
// only once it is complete and its digest is accepted; otherwise nothing stays.
// `onProgress` runs on the calling thread.
DownloadResult downloadUpdate(const DownloadRequest& request,
                              const std::function<void(const DownloadProgress&)>& onProgress);

}  // namespace vantrel
