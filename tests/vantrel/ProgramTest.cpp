#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "TestHttpServer.h"
#include "TestSupport.h"

namespace {

// Runs the updater program with its own runtime folder (for the single-instance
// lock) and temporary folder.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.set("/rel/App_Update.xml", manifestXml("2.8.0.1", "http://x/setup.exe", "http://x/lexaro", ">n"));
  }
  void start(QProcess& process, const QStringList& args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("TMPDIR", temp.path());
    env.insert("XDG_CACHE_HOME", temp.filePath("cache"));
    env.insert("XDG_STATE_HOME", temp.filePath("state"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(env);
    process.start(VANTREL_PROGRAM, args);
    ASSERT_TRUE(process.waitForStarted());
  }
  QStringList arguments(const QString& showFlag = QString()) {
    QStringList args = {"2.8.0.1", temp.filePath("lexaro"), server.baseUrl() + "rel/", "App_Update.xml",
                        "Lexaro for windows"};
    if (!showFlag.isNull()) args << showFlag;
    return args;
  }

  TestHttpServer server;
  QTemporaryDir runtime, temp;
};

}  // namespace

TEST_F(ProgramTest, FewerThanFiveArgumentsEndAtOnceWithoutNetwork) {
  for (int count = 0; count < 5; ++count) {
    SCOPED_TRACE(count);
    QProcess process;
    start(process, arguments().mid(0, count));
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
  }
  EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(ProgramTest, SilentStartWithNothingNewEndsWithoutAWindow) {
  // No sixth argument, and a sixth that is not a number, both check silently;
  // a window would keep the process running.
  for (const QString& flag : {QString(), QStringLiteral("abc"), QStringLiteral("0")}) {
    SCOPED_TRACE(flag.toStdString());
    const int before = server.requestCount();
    QProcess process;
    start(process, arguments(flag));
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0);
    // The manifest and its signature.
    EXPECT_EQ(server.requestCount(), before + 2);
  }
}

TEST_F(ProgramTest, ASecondUpdaterEndsAtOnceWithoutChecking) {
  QProcess first;
  start(first, arguments("1"));
  // The first one shows its window and checks (manifest and signature).
  ASSERT_TRUE(waitUntil([&]() { return server.requestCount() == 2; }));

  QProcess second;
  start(second, arguments("1"));
  ASSERT_TRUE(second.waitForFinished(30000));
  EXPECT_EQ(second.exitCode(), 1);
  EXPECT_EQ(first.state(), QProcess::Running);
  EXPECT_EQ(server.requestCount(), 2);

  first.kill();
  first.waitForFinished();
  // With the first one gone, the next may run.
  QProcess third;
  start(third, arguments("0"));
  ASSERT_TRUE(third.waitForFinished(30000));
  EXPECT_EQ(third.exitCode(), 0);
  EXPECT_EQ(server.requestCount(), 4);
}
