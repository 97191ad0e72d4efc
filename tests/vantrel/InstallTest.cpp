#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ProcessControl.h"
#include "ProgramInstall.h"
#include "StandIn.h"
#include "TestSupport.h"
#include "UpdateMessages.h"

using namespace vantrel;

namespace {

// The new release: the stand-in again, with bytes of its own at the end.
QByteArray newRelease() { return standInBytes() + "\nrelease 9.9.9\n"; }

QByteArray script(const char* body) { return QByteArray("#!/bin/sh\n") + body; }

// The application folder with a running stand-in as its lexaro.
class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    settings = testSettings(temp.path());
    appPath = folder.filePath("lexaro");
    standIn = std::make_unique<StandIn>(appPath);
    oldProgram = readBytes(appPath);
  }
  // The download as it lies beside the program.
  QString placeNew(const QByteArray& bytes) {
    const QString path = appPath + ".new-Test01";
    writeBytes(path, bytes);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
  }
  InstallResult install(const QString& newPath, const QString& digest) {
    InstallRequest request;
    request.appPath = appPath;
    request.newPath = newPath;
    request.digest = digest;
    request.settings = settings;
    return installProgram(request);
  }
  bool stillRunning(StandIn& program) { return !program.process.waitForFinished(200); }

  QTemporaryDir folder, temp, elsewhere;
  UpdateSettings settings;
  QString appPath;
  std::unique_ptr<StandIn> standIn;
  QByteArray oldProgram;
};

}  // namespace

TEST_F(InstallTest, AsksTheRunningCopyToQuitThenSwapsAndStartsTheNewOne) {
  ASSERT_TRUE(standIn->serve(settings.channelFolder, "ok"));
  // A program of the same name elsewhere is none of the updater's business.
  StandIn decoy(elsewhere.filePath("lexaro"));
  ASSERT_TRUE(decoy.serve(elsewhere.path(), "ok"));

  const QString newPath = placeNew(newRelease());
  const InstallResult result = install(newPath, sha256Hex(newRelease()));
  ASSERT_TRUE(result.ok) << result.error.toStdString();
  // It quit when asked: a normal end, no signal.
  ASSERT_TRUE(standIn->process.waitForFinished(5000));
  EXPECT_EQ(standIn->process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(readBytes(appPath), newRelease());
  EXPECT_EQ(readBytes(appPath + ".old"), oldProgram);
  EXPECT_TRUE(QFileInfo(appPath).isExecutable());
  EXPECT_TRUE(waitUntil([&]() { return QFileInfo::exists(appPath + ".started"); }));
  EXPECT_EQ(processesOfProgram(appPath), QList<qint64>{result.pid});
  EXPECT_EQ(folderEntries(folder.path()), QStringList({"lexaro", "lexaro.old", "lexaro.serving", "lexaro.started"}));
  EXPECT_TRUE(stillRunning(decoy));
}

TEST_F(InstallTest, WithoutAnAnswerOnlyOurOwnProcessIsEnded) {
  // Our copy holds no channel the updater looks at; a same-named decoy
  // elsewhere holds it and would quit if asked.
  ASSERT_TRUE(standIn->serve(elsewhere.path(), "silent"));
  StandIn decoy(elsewhere.filePath("lexaro"));
  ASSERT_TRUE(decoy.serve(settings.channelFolder, "ok"));

  const InstallResult result = install(placeNew(newRelease()), sha256Hex(newRelease()));
  ASSERT_TRUE(result.ok) << result.error.toStdString();
  ASSERT_TRUE(standIn->process.waitForFinished(5000));
  EXPECT_EQ(standIn->process.exitStatus(), QProcess::CrashExit);  // ended by SIGTERM
  EXPECT_TRUE(stillRunning(decoy));
  EXPECT_EQ(readBytes(appPath), newRelease());
}

TEST_F(InstallTest, ABusyProgramKeepsRunningAndTheDownloadStays) {
  ASSERT_TRUE(standIn->serve(settings.channelFolder, "busy"));
  const QString newPath = placeNew(newRelease());
  const InstallResult result = install(newPath, sha256Hex(newRelease()));
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.busy);
  EXPECT_EQ(result.error, busyMessage());
  EXPECT_TRUE(stillRunning(*standIn));
  EXPECT_EQ(readBytes(appPath), oldProgram);
  EXPECT_EQ(readBytes(newPath), newRelease());
}

TEST_F(InstallTest, ANewProgramThatDoesNotAnswerLeavesTheOldOneRunning) {
  ASSERT_TRUE(standIn->serve(settings.channelFolder, "ok"));
  settings.versionAnswerMs = 700;
  struct Row {
    const char* what;
    QByteArray program;
  };
  const Row rows[] = {
      {"exits with an error", script("exit 1\n")},
      {"answers something else", script("echo 'other 1.0'\n")},
      {"never answers", script("sleep 5\n")},
      {"no program at all", QByteArray(5000, '\x7f')},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const QString newPath = placeNew(row.program);
    const InstallResult result = install(newPath, sha256Hex(row.program));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, newProgramFailedMessage("it did not answer --version"));
    EXPECT_FALSE(QFileInfo::exists(newPath));
    EXPECT_TRUE(stillRunning(*standIn));
    EXPECT_EQ(readBytes(appPath), oldProgram);
    QString answer;
    EXPECT_TRUE(answersVersion(appPath, 5000, &answer));
    EXPECT_EQ(folderEntries(folder.path()), QStringList({"lexaro", "lexaro.serving"}));
  }
}

TEST_F(InstallTest, ANewProgramThatFailsToStartIsRolledBack) {
  ASSERT_TRUE(standIn->serve(settings.channelFolder, "ok"));
  // Answers --version, then fails when really started.
  const QByteArray program = script("if [ \"$1\" = --version ]; then echo 'lexaro 9.9.9'; exit 0; fi\nexit 1\n");
  const InstallResult result = install(placeNew(program), sha256Hex(program));
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, newProgramFailedMessage("it ended with an error"));
  ASSERT_TRUE(standIn->process.waitForFinished(5000));
  // The previous program is back under its name and was started again.
  EXPECT_EQ(readBytes(appPath), oldProgram);
  EXPECT_TRUE(waitUntil([&]() { return QFileInfo::exists(appPath + ".started"); }));
  EXPECT_EQ(folderEntries(folder.path()), QStringList({"lexaro", "lexaro.serving", "lexaro.started"}));
}

TEST_F(InstallTest, AFileChangedOrGoneAfterTheDownloadIsRefused) {
  ASSERT_TRUE(standIn->serve(settings.channelFolder, "ok"));
  const QString digest = sha256Hex(newRelease());
  QString newPath = placeNew(newRelease() + "swapped");
  EXPECT_EQ(install(newPath, digest).error, refusedMessage());
  EXPECT_FALSE(QFileInfo::exists(newPath));

  // A link where the download was, even to the right bytes.
  const QString elsewhereCopy = elsewhere.filePath("release");
  writeBytes(elsewhereCopy, newRelease());
  ASSERT_TRUE(QFile::link(elsewhereCopy, appPath + ".new-Link01"));
  EXPECT_EQ(install(appPath + ".new-Link01", digest).error, refusedMessage());
  EXPECT_EQ(readBytes(elsewhereCopy), newRelease());

  EXPECT_EQ(install(appPath + ".new-Gone01", digest).error, refusedMessage());
  EXPECT_TRUE(stillRunning(*standIn));
  EXPECT_EQ(readBytes(appPath), oldProgram);
}

TEST_F(InstallTest, ALinkPlantedAtTheRollbackNameIsReplacedNotFollowed) {
  ASSERT_TRUE(standIn->serve(settings.channelFolder, "ok"));
  const QString victim = elsewhere.filePath("victim");
  writeBytes(victim, "the victim's own data");
  ASSERT_TRUE(QFile::link(victim, appPath + ".old"));
  const InstallResult result = install(placeNew(newRelease()), sha256Hex(newRelease()));
  ASSERT_TRUE(result.ok) << result.error.toStdString();
  EXPECT_EQ(readBytes(victim), "the victim's own data");
  EXPECT_FALSE(QFileInfo(appPath + ".old").isSymLink());
  EXPECT_EQ(readBytes(appPath + ".old"), oldProgram);
}

TEST_F(InstallTest, AFolderThatCannotBeWrittenIsSystemWide) {
  InstallRequest request;
  request.appPath = "/proc/lexaro";
  request.newPath = placeNew(newRelease());
  request.digest = sha256Hex(newRelease());
  request.settings = settings;
  EXPECT_EQ(installProgram(request).error, systemWideMessage());
}

TEST(RealProgram, LexaroAnswersVersionAsTheUpdaterExpects) {
  QString answer;
  ASSERT_TRUE(answersVersion(LEXARO_PROGRAM, 5000, &answer));
  EXPECT_TRUE(QRegularExpression("^lexaro \\d+(\\.\\d+)*$").match(answer).hasMatch()) << answer.toStdString();
}
