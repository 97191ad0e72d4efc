#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

#include "UpdateSettings.h"

// The key pair the tests sign with, made once per run (never stored).
struct TestKey {
  QByteArray privatePem;
  QByteArray publicKey;
};
const TestKey& testKey();
QByteArray signBytes(const QByteArray& message, const QByteArray& privatePem = testKey().privatePem);

// Settings for a test: the test key, every folder under `root`, short times.
vantrel::UpdateSettings testSettings(const QString& root);

// A copy of the stand-in program under `path`, the tests' running Lexaro.
// Every process of that copy is ended when this goes.
class StandIn {
 public:
  explicit StandIn(const QString& path);
  ~StandIn();

  // Runs it holding the single-instance channel in `channelFolder`, answering
  // "quit" with `mode`: ok, busy or silent. True once it listens.
  bool serve(const QString& channelFolder, const QString& mode);

  QProcess process;

 private:
  QString m_path;
};

QByteArray standInBytes();
