#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ProcessControl.h"
#include "TestSupport.h"

using namespace vantrel;

namespace {

// A stand-in for the running program: a copy of sleep under the program's name.
class RunningStandIn {
 public:
  RunningStandIn(const QString& path) {
    QFile::copy("/bin/sleep", path);
    process.start(path, {"600"});
    process.waitForStarted();
  }
  ~RunningStandIn() {
    if (process.state() != QProcess::NotRunning) {
      process.kill();
      process.waitForFinished();
    }
  }
  QProcess process;
};

// The new program: a script that leaves a mark when it starts.
QByteArray newProgram(const QString& mark) {
  return "#!/bin/sh\necho relaunched > '" + mark.toUtf8() + "'\n";
}

}  // namespace

TEST(findProcessByName, FindsTheFirstProcessByFileNameIgnoringCase) {
  QTemporaryDir folder;
  const QString name = QStringLiteral("Vantrel-StandIn-%1").arg(QCoreApplication::applicationPid());
  RunningStandIn standIn(folder.filePath(name));
  ASSERT_EQ(standIn.process.state(), QProcess::Running);
  EXPECT_EQ(findProcessByName(name), standIn.process.processId());
  EXPECT_EQ(findProcessByName(name.toLower()), standIn.process.processId());
  EXPECT_EQ(findProcessByName(name + "x"), -1);
  EXPECT_EQ(findProcessByName(QString()), -1);
}

TEST(replaceAndRelaunch, EndsTheProgramKeepsOldMovesNewIntoPlaceAndStartsIt) {
  QTemporaryDir folder;
  const QString name = QStringLiteral("lexaro-%1").arg(QCoreApplication::applicationPid());
  const QString appPath = folder.filePath(name);
  const QString mark = folder.filePath("relaunched");
  RunningStandIn standIn(appPath);
  ASSERT_EQ(standIn.process.state(), QProcess::Running);
  const QByteArray oldProgram = readBytes(appPath);
  writeBytes(appPath + ".old", "leftover of an earlier update");
  writeBytes(appPath + ".new", newProgram(mark));

  QString error;
  ASSERT_TRUE(replaceAndRelaunch(appPath, name, appPath + ".new", &error)) << error.toStdString();
  EXPECT_TRUE(standIn.process.waitForFinished(10000));
  EXPECT_EQ(readBytes(appPath + ".old"), oldProgram);
  EXPECT_EQ(readBytes(appPath), newProgram(mark));
  EXPECT_FALSE(QFileInfo::exists(appPath + ".new"));
  EXPECT_TRUE(QFileInfo(appPath).isExecutable());
  EXPECT_TRUE(waitUntil([&]() { return QFileInfo::exists(mark); }));
}

TEST(replaceAndRelaunch, AFailedRenameStopsTheRemainingSteps) {
  QTemporaryDir folder;
  const QString appPath = folder.filePath("lexaro");
  writeBytes(appPath, "program");
  writeBytes(appPath + ".new", "#!/bin/sh\n");
  // A folder under the ".old" name that cannot be deleted as a file.
  QDir(folder.path()).mkpath("lexaro.old/inside");

  QString error;
  EXPECT_FALSE(replaceAndRelaunch(appPath, "lexaro-not-running", appPath + ".new", &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(readBytes(appPath), "program");
  EXPECT_TRUE(QFileInfo::exists(appPath + ".new"));
}
