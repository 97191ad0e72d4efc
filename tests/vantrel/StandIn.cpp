#include "StandIn.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <sys/wait.h>

#include "ProcessControl.h"
#include "ReleaseSigning.h"
#include "TestSupport.h"

const TestKey& testKey() {
  static const TestKey key = [] {
    TestKey made;
    vantrel::makeKeyPair(&made.privatePem, &made.publicKey);
    return made;
  }();
  return key;
}

QByteArray signBytes(const QByteArray& message, const QByteArray& privatePem) {
  return vantrel::signMessage(privatePem, message);
}

vantrel::UpdateSettings testSettings(const QString& root) {
  vantrel::UpdateSettings settings;
  settings.publicKey = testKey().publicKey;
  settings.cacheRoot = QDir(root).filePath("cache");
  settings.stateRoot = QDir(root).filePath("state");
  settings.channelFolder = QDir(root).filePath("runtime");
  QDir().mkpath(settings.channelFolder);
  settings.manifestDeadlineMs = 5000;
  settings.stallTimeoutMs = 3000;
  settings.fileGraceMs = 5000;
  settings.fileMinBytesPerSecond = 1024;
  settings.versionAnswerMs = 5000;
  settings.quitAnswerMs = 2000;
  settings.quitWaitMs = 5000;
  settings.termGraceMs = 2000;
  settings.startCheckMs = 300;
  return settings;
}

QByteArray standInBytes() { return readBytes(STAND_IN_PROGRAM); }

StandIn::StandIn(const QString& path) : m_path(path) {
  QFile::remove(path);
  QFile::copy(STAND_IN_PROGRAM, path);
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

StandIn::~StandIn() {
  if (process.state() != QProcess::NotRunning) {
    process.kill();
    process.waitForFinished();
  }
  // Copies the updater started (relaunched or restored) run under the same path.
  for (qint64 pid : vantrel::processesOfProgram(m_path)) {
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    ::waitpid(static_cast<pid_t>(pid), nullptr, 0);
  }
}

bool StandIn::serve(const QString& channelFolder, const QString& mode) {
  QFile::remove(m_path + ".serving");
  process.start(m_path, {"serve", channelFolder, mode});
  if (!process.waitForStarted()) return false;
  return waitUntil([&]() { return QFileInfo::exists(m_path + ".serving"); }, 10000);
}
