#pragma once

#include <QString>
#include <atomic>
#include <functional>

#include "UpdateSettings.h"

namespace vantrel {

struct DownloadRequest {
  int outcome = 0;        // CHECK_FILE_UPDATE or CHECK_SETUP_UPDATE
  QString url;            // of the replacement file or of the installer
  QString appPath;        // program file an in-place update replaces
  QString digest;         // the signed manifest's digest text
  qint64 maxBytes = -1;   // the signed manifest's size limit
  UpdateSettings settings;  // cache folder, time-outs and the minimum rate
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
  QString path;   // the downloaded file, present only when ok
  QString error;  // why it failed, as the user reads it
};

// The installer's file name: the URL's last segment, when it is a plain name.
bool installerNameFromUrl(const QString& url, QString* name, QString* error);

// An in-place update is written beside the program under a unique name made
// exclusively ("<program>.new-XXXXXX", mode 600); an installer into a fresh
// private folder under the cache folder, under its URL's name. Nothing is
// ever opened through a link. The file stays only when it is complete, within
// the size limit and matches the digest; otherwise nothing stays.
// `onProgress` runs on the calling thread.
DownloadResult downloadUpdate(const DownloadRequest& request,
                              const std::function<void(const DownloadProgress&)>& onProgress);

}  // namespace vantrel
