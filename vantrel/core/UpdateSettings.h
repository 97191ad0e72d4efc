#pragma once

#include <QByteArray>
#include <QString>

namespace vantrel {

// Everything an update depends on besides the launch arguments: the key that
// signs releases, the folders written to, and the limits and waiting times.
// Tests shorten the times; the program uses forAppFolder().
struct UpdateSettings {
  QByteArray publicKey;   // 32 bytes; empty: nothing can be verified, so nothing is accepted
  QString cacheRoot;      // downloads go into a private folder under <cacheRoot>/lexaro/
  QString stateRoot;      // the newest accepted manifest is remembered under <stateRoot>/lexaro/
  QString channelFolder;  // where the running program's single-instance socket lives

  qint64 manifestMaxBytes = 1024 * 1024;
  qint64 signatureMaxBytes = 4096;
  int manifestDeadlineMs = 20000;  // the whole manifest request, signature included
  int stallTimeoutMs = 30000;      // no byte for this long ends any request
  int fileGraceMs = 30000;         // a file download is measured against the rate after this
  qint64 fileMinBytesPerSecond = 8 * 1024;

  int versionAnswerMs = 5000;  // the new program must answer --version within this
  int quitAnswerMs = 3000;     // the running program's answer to "quit"
  int quitWaitMs = 15000;      // how long it may take to end after saying "ok"
  int termGraceMs = 5000;      // between SIGTERM and SIGKILL
  int startCheckMs = 2000;     // a relaunched program that ends with an error within this failed to start

  // The built-in public key, or the one named in a trusted lexaro.conf in
  // `appFolder`, and the user's standard folders.
  static UpdateSettings forAppFolder(const QString& appFolder);
};

// The key compiled in (VANTREL_RELEASE_PUBLIC_KEY); empty in a build that was
// given none.
QByteArray builtInPublicKey();

// The key from "[Updates] PublicKey=<64 hex digits>" in `confPath`, only when
// the file cannot be changed by this user: a regular file that is root's and
// writable by no one else, or someone else's that this user cannot write.
// Empty when there is no such trusted entry.
QByteArray configuredPublicKey(const QString& confPath);

}  // namespace vantrel
