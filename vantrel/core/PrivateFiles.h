#pragma once

#include <QByteArray>
#include <QString>
#include <sys/types.h>

namespace vantrel {

// Opens `path` for writing only when nothing exists there yet, never through a
// symbolic link (O_CREAT|O_EXCL|O_NOFOLLOW). -1 on failure.
int createExclusive(const QString& path, mode_t mode);

// A folder of this user's own with mode 700: made when missing; refused when it
// is a link, not a folder, or someone else's.
bool ensureOwnFolder(const QString& path, QString* error);

// A fresh folder from mkdtemp inside `<root>/lexaro/` (made with mode 700).
bool makePrivateFolder(const QString& root, QString* folder, QString* error);

// Creates "<path>.new-XXXXXX" beside `path` exclusively (mode 600) and returns
// its descriptor, or -1.
int createUniqueBeside(const QString& path, QString* created);

// Writes `bytes` to a fresh name in the file's folder and renames it over
// `path`: a link there is replaced, never written through.
bool replaceFileContents(const QString& path, const QByteArray& bytes, mode_t mode = 0600);

bool writeAll(int fd, const char* data, qint64 size);

// Removes a private folder made above and what is in it (one level).
void removePrivateFolder(const QString& folder);

// Whether this user can create files in `folder` (tried, not guessed from the
// mode bits, so read-only mounts count).
bool folderWritable(const QString& folder);

}  // namespace vantrel
