#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMovie>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ProcessControl.h"
#include "StandIn.h"
#include "TestHttpServer.h"
#include "UpdateWindow.h"
#include "TestSupport.h"

using namespace vantrel;
using View = UpdateWindow::View;

namespace {

// Pictures of the views go to $LEXARO_SCREENSHOTS when it is set.
void saveScreenshot(QWidget* window, const char* name) {
  const QString folder = qEnvironmentVariable("LEXARO_SCREENSHOTS");
  if (folder.isEmpty()) return;
  QCoreApplication::processEvents();
  window->grab().save(QDir(folder).filePath(QStringLiteral("vantrel-%1.png").arg(QLatin1String(name))));
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    appPath = folder.filePath("lexaro");
    writeBytes(appPath, "old program");
    settings = testSettings(temp.path());
    args.currentVersion = "2.8.0.1";
    args.appPath = appPath;
    args.appFileName = "lexaro";
    args.baseUrl = server.baseUrl() + "release/lexaro-windows/";
    args.manifestName = "App_Update.xml";
    args.appName = "Lexaro for windows";
  }
  std::unique_ptr<UpdateWindow> openWindow(int showFlag) {
    args.showFlag = showFlag;
    auto window = std::make_unique<UpdateWindow>(args);
    window->setSettings(settings);
    window->show();
    return window;
  }
  // The window as a silent start leaves it: the check already found `outcome`.
  std::unique_ptr<UpdateWindow> openWithRelease(int outcome, const QString& path, const QString& digest) {
    auto window = openWindow(0);
    Manifest found;
    found.version = outcome == CHECK_FILE_UPDATE ? "2.8.0.2" : "2.9.0.0";
    found.fileUrl = server.baseUrl() + path;
    found.setupUrl = server.baseUrl() + path;
    found.notes = ">Faster conversion of tables>Fixed a crash with encrypted files";
    found.digest = digest;
    found.size = 1 << 24;
    found.issued = 1;
    window->setCheckResult(outcome, found);
    window->start();
    return window;
  }
  template <typename T>
  T* child(UpdateWindow* window, const char* name) {
    return window->findChild<T*>(QLatin1String(name));
  }
  bool waitForView(UpdateWindow* window, View view) {
    return waitUntil([&]() { return window->currentView() == view; });
  }

  // Serves `manifest` and its signature where the window looks for them.
  void serveSigned(const QByteArray& manifest) {
    server.set("/release/lexaro-windows/App_Update.xml", manifest);
    server.set("/release/lexaro-windows/App_Update.xml.sig", signBytes(manifest));
  }

  TestHttpServer server;
  QTemporaryDir folder, temp;
  QString appPath;
  LaunchArguments args;
  UpdateSettings settings;
};

}  // namespace

TEST_F(WindowTest, ShownCheckFindsANewRelease) {
  serveSigned(manifestXml("2.9.0.0", server.baseUrl() + "setup.exe", server.baseUrl() + "lexaro",
                          ">Faster conversion of tables>Fixed a crash with encrypted files"));
  auto window = openWindow(1);
  window->start();
  EXPECT_EQ(window->currentView(), View::Checking);
  EXPECT_TRUE(child<QLabel>(window.get(), "checking")->isVisible());
  QMovie* loading = child<QLabel>(window.get(), "loading")->movie();
  ASSERT_NE(loading, nullptr);
  EXPECT_TRUE(loading->isValid());
  EXPECT_GT(loading->frameCount(), 1);
  ASSERT_TRUE(waitForView(window.get(), View::NewRelease));

  EXPECT_EQ(window->checkResult(), CHECK_SETUP_UPDATE);
  EXPECT_EQ(window->windowTitle(), "Lexaro for windows - Vantrel");
  EXPECT_EQ(child<QLabel>(window.get(), "releaseHeading")->text(), "New Release Of Lexaro for windows:");
  EXPECT_EQ(child<QLabel>(window.get(), "version")->text(), "2.9.0.0");
  EXPECT_EQ(child<QPlainTextEdit>(window.get(), "notes")->toPlainText().split('\n'),
            QStringList({"", ">Faster conversion of tables", ">Fixed a crash with encrypted files"}));
  EXPECT_TRUE(child<QPushButton>(window.get(), "update")->isVisible());
  EXPECT_FALSE(child<QLabel>(window.get(), "checking")->isVisible());
  EXPECT_FALSE(child<QPushButton>(window.get(), "install")->isVisible());
  saveScreenshot(window.get(), "new-release");
}

TEST_F(WindowTest, ShownCheckWithoutServerShowsNoRelease) {
  args.baseUrl = QStringLiteral("http://127.0.0.1:%1/release/").arg(closedPort());
  auto window = openWindow(1);
  window->start();
  ASSERT_TRUE(waitForView(window.get(), View::NoRelease));
  EXPECT_EQ(window->checkResult(), CHECK_NO_CONNECTION);
  EXPECT_TRUE(window->message().startsWith("Could not reach the update server (")) << window->message().toStdString();
  EXPECT_FALSE(child<QPushButton>(window.get(), "update")->isVisible());
  EXPECT_TRUE(child<QPushButton>(window.get(), "cancel")->isVisible());
  saveScreenshot(window.get(), "no-release");
}

TEST_F(WindowTest, InPlaceUpdateDownloadsInstallsAndRelaunches) {
  // The running program is a stand-in under this test's own folder; nothing
  // else on the machine is asked or signalled.
  StandIn running(appPath);
  ASSERT_TRUE(running.serve(settings.channelFolder, "ok"));
  const QByteArray oldProgram = readBytes(appPath);
  const QByteArray program = standInBytes() + "\nrelease 2.8.0.2\n";
  server.set("/lexaro-2.8.0.2", program);
  auto window = openWithRelease(CHECK_FILE_UPDATE, "lexaro-2.8.0.2", sha256Hex(program));
  ASSERT_EQ(window->currentView(), View::NewRelease);

  QPushButton* update = child<QPushButton>(window.get(), "update");
  update->click();
  EXPECT_FALSE(update->isVisible());
  ASSERT_TRUE(waitForView(window.get(), View::Downloaded));
  EXPECT_EQ(child<QLabel>(window.get(), "downloadHeading")->text(), "Download Successful!");
  EXPECT_EQ(child<QProgressBar>(window.get(), "progress")->value(), 1000);
  EXPECT_TRUE(window->downloadPath().startsWith(appPath + ".new-"));
  // A second press cannot start another download.
  window->onUpdate();
  EXPECT_EQ(window->currentView(), View::Downloaded);
  EXPECT_EQ(server.requestCount(), 1);

  QPushButton* install = child<QPushButton>(window.get(), "install");
  ASSERT_TRUE(install->isVisible());
  install->click();
  EXPECT_EQ(window->result(), QDialog::Accepted);
  EXPECT_TRUE(running.process.waitForFinished(5000));
  EXPECT_EQ(readBytes(appPath + ".old"), oldProgram);
  EXPECT_EQ(readBytes(appPath), program);
  EXPECT_TRUE(waitUntil([&]() { return QFileInfo::exists(appPath + ".started"); }));
}

TEST_F(WindowTest, AFailedInstallShowsWhyAndKeepsTheOldProgram) {
  StandIn running(appPath);
  ASSERT_TRUE(running.serve(settings.channelFolder, "ok"));
  const QByteArray oldProgram = readBytes(appPath);
  const QByteArray program = "#!/bin/sh\nexit 1\n";
  server.set("/lexaro-2.8.0.2", program);
  auto window = openWithRelease(CHECK_FILE_UPDATE, "lexaro-2.8.0.2", sha256Hex(program));
  window->onUpdate();
  ASSERT_TRUE(waitForView(window.get(), View::Downloaded));
  child<QPushButton>(window.get(), "install")->click();
  EXPECT_EQ(window->currentView(), View::DownloadError);
  EXPECT_EQ(window->message(), "The new version could not be started (it did not answer --version); "
                               "the previous version was kept.");
  EXPECT_FALSE(child<QPushButton>(window.get(), "install")->isVisible());
  EXPECT_EQ(readBytes(appPath), oldProgram);
  EXPECT_EQ(running.process.state(), QProcess::Running);
}

TEST_F(WindowTest, ABusyProgramKeepsTheDownloadForAnotherTry) {
  StandIn running(appPath);
  ASSERT_TRUE(running.serve(settings.channelFolder, "busy"));
  const QByteArray oldProgram = readBytes(appPath);
  const QByteArray program = standInBytes() + "\nrelease 2.8.0.2\n";
  server.set("/lexaro-2.8.0.2", program);
  auto window = openWithRelease(CHECK_FILE_UPDATE, "lexaro-2.8.0.2", sha256Hex(program));
  window->onUpdate();
  ASSERT_TRUE(waitForView(window.get(), View::Downloaded));
  QPushButton* install = child<QPushButton>(window.get(), "install");
  install->click();
  EXPECT_EQ(window->currentView(), View::Downloaded);
  EXPECT_EQ(window->message(), "Lexaro is still converting. Let it finish or close it, then press Install again.");
  EXPECT_TRUE(install->isVisible());
  EXPECT_EQ(readBytes(window->downloadPath()), program);
  EXPECT_EQ(readBytes(appPath), oldProgram);
  EXPECT_EQ(running.process.state(), QProcess::Running);
}

TEST_F(WindowTest, AnInstallerIsMadeExecutableAndStarted) {
  const QString mark = folder.filePath("installer-ran");
  const QByteArray installer = "#!/bin/sh\necho ran > '" + mark.toUtf8() + "'\n";
  server.set("/dl/setup.run", installer);
  auto window = openWithRelease(CHECK_SETUP_UPDATE, "dl/setup.run", sha256Hex(installer));
  window->onUpdate();
  ASSERT_TRUE(waitForView(window.get(), View::Downloaded));
  EXPECT_TRUE(window->downloadPath().startsWith(settings.cacheRoot + "/lexaro/update-"));
  EXPECT_EQ(readBytes(window->downloadPath()), installer);
  child<QPushButton>(window.get(), "install")->click();
  EXPECT_EQ(window->result(), QDialog::Accepted);
  EXPECT_TRUE(QFileInfo(window->downloadPath()).isExecutable());
  EXPECT_TRUE(waitUntil([&]() { return QFileInfo::exists(mark); }));
}

TEST_F(WindowTest, AnInstallerThatCannotRunIsReportedWithItsPlace) {
  const QByteArray installer(40000, 'i');
  server.set("/dl/setup.exe", installer);
  auto window = openWithRelease(CHECK_SETUP_UPDATE, "dl/setup.exe", sha256Hex(installer));
  window->onUpdate();
  ASSERT_TRUE(waitForView(window.get(), View::Downloaded));
  const QString saved = window->downloadPath();
  child<QPushButton>(window.get(), "install")->click();
  EXPECT_EQ(window->currentView(), View::DownloadError);
  EXPECT_EQ(window->message(), "The installer could not be started. It was saved to " + saved + ".");
  EXPECT_EQ(readBytes(saved), installer);
}

TEST_F(WindowTest, FailedDownloadsShowTheErrorViewAndInstallNothing) {
  const QByteArray program = "#!/bin/sh\n";
  server.set("/lexaro-2.8.0.2", program);
  struct Row {
    const char* what;
    const char* path;
    QString digest;
    QString message;
  };
  const Row rows[] = {
      {"404", "missing", sha256Hex(program), "Could not reach the update server (the server answered 404)."},
      {"digest mismatch", "lexaro-2.8.0.2", sha256Hex("another program"),
       "The update was refused: its signature/digest does not match."},
      {"no digest", "lexaro-2.8.0.2", QString(), "The update was refused: its signature/digest does not match."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto window = openWithRelease(CHECK_FILE_UPDATE, row.path, row.digest);
    window->onUpdate();
    ASSERT_TRUE(waitForView(window.get(), View::DownloadError));
    EXPECT_TRUE(window->downloadPath().isEmpty());
    EXPECT_EQ(window->message(), row.message);
    EXPECT_FALSE(child<QPushButton>(window.get(), "install")->isVisible());
    EXPECT_FALSE(child<QPushButton>(window.get(), "update")->isVisible());
    EXPECT_EQ(folderEntries(folder.path()), QStringList{"lexaro"});
    EXPECT_EQ(readBytes(appPath), "old program");
    if (QLatin1String(row.what) == QLatin1String("digest mismatch")) saveScreenshot(window.get(), "error");
  }
}

TEST_F(WindowTest, DownloadingViewDrawsProgressIntoTheBackBuffer) {
  // Three pieces with pauses, so that a speed is measured while the view shows.
  QByteArray body(3 * 1024 * 1024, Qt::Uninitialized);
  for (int i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i % 253);
  TestHttpServer::Route route;
  route.body = body;
  route.pauseEvery = 1024 * 1024;
  route.pauseMs = 1500;
  server.set("/big", route);
  auto window = openWithRelease(CHECK_SETUP_UPDATE, "big", sha256Hex(body));

  int speeds = 0;
  QObject::connect(window.get(), &UpdateWindow::downloadProgressed, window.get(),
                   [&](const DownloadProgress& p) { speeds += p.speedChanged ? 1 : 0; }, Qt::QueuedConnection);
  const QImage before = window->backBuffer().copy();
  window->onUpdate();
  ASSERT_TRUE(waitUntil([&]() { return speeds > 0 || window->currentView() != View::Downloading; }));
  saveScreenshot(window.get(), "downloading");
  ASSERT_TRUE(waitForView(window.get(), View::Downloaded));
  EXPECT_EQ(readBytes(window->downloadPath()), body);
  EXPECT_GT(speeds, 0);

  // The texts went into the back buffer, and a repaint after minimising shows them.
  const QRect texts(260, 40, 240, 20);
  EXPECT_NE(window->backBuffer().copy(texts), before.copy(texts));
  window->showMinimized();
  window->showNormal();
  QCoreApplication::processEvents();
  EXPECT_EQ(window->grab(texts).toImage().convertToFormat(QImage::Format_RGB32),
            window->backBuffer().copy(texts));
}

TEST_F(WindowTest, CancelDuringADownloadEndsItAndKeepsNoPartialFile) {
  QByteArray body(2 * 1024 * 1024, 'p');
  TestHttpServer::Route route;
  route.body = body;
  route.pauseEvery = 512 * 1024;
  route.pauseMs = 1000;
  server.set("/slow", route);
  auto window = openWithRelease(CHECK_FILE_UPDATE, "slow", sha256Hex(body));
  qint64 received = 0;
  QObject::connect(window.get(), &UpdateWindow::downloadProgressed, window.get(),
                   [&](const DownloadProgress& p) { received = p.downloaded; }, Qt::QueuedConnection);
  window->onUpdate();
  ASSERT_TRUE(waitUntil([&]() { return received > 0; }));
  ASSERT_EQ(window->currentView(), View::Downloading);
  child<QPushButton>(window.get(), "cancel")->click();
  EXPECT_EQ(window->result(), QDialog::Rejected);
  EXPECT_EQ(folderEntries(folder.path()), QStringList{"lexaro"});
}

TEST_F(WindowTest, ChecksThatFindNothingSayWhy) {
  const QByteArray current = manifestXml("2.8.0.1", "http://x/s", "http://x/f", "n");
  struct Row {
    const char* what;
    QByteArray manifest;
    QByteArray signature;
    QString message;
    bool picture;  // the "No new release found." picture
  };
  const Row rows[] = {
      {"up to date", current, signBytes(current), "You have the newest version.", true},
      {"unsigned", current, "", "The update was refused: its signature/digest does not match.", false},
      {"not readable", "<u/>", signBytes("<u/>"), "The update information on the server could not be read.", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    server.set("/release/lexaro-windows/App_Update.xml", row.manifest);
    server.set("/release/lexaro-windows/App_Update.xml.sig", row.signature);
    auto window = openWindow(1);
    window->start();
    ASSERT_TRUE(waitForView(window.get(), View::NoRelease));
    EXPECT_EQ(window->message(), row.message);
    // The picture's blue text is drawn only when it is true.
    const QImage area = window->backBuffer().copy(200, 80, 280, 60);
    bool blue = false;
    for (int y = 0; y < area.height() && !blue; ++y)
      for (int x = 0; x < area.width() && !blue; ++x) blue = qBlue(area.pixel(x, y)) > qRed(area.pixel(x, y)) + 60;
    EXPECT_EQ(blue, row.picture);
    if (row.picture) saveScreenshot(window.get(), "newest");
  }
  // Not writable by this user: the package manager's business.
  args.appPath = "/proc/lexaro";
  const QByteArray newer = manifestXml("2.8.0.2", "http://x/s", "http://x/f", "n");
  serveSigned(newer);
  auto window = openWindow(1);
  window->start();
  ASSERT_TRUE(waitForView(window.get(), View::NoRelease));
  EXPECT_EQ(window->message(), "Lexaro is installed system-wide; update it with your package manager.");
}

TEST_F(WindowTest, LinksPlantedWhereTheUpdaterWritesChangeNothingElsewhere) {
  StandIn running(appPath);
  ASSERT_TRUE(running.serve(settings.channelFolder, "ok"));
  // Another user's links at every name the updater writes or once wrote.
  QTemporaryDir victims;
  QStringList planted = {appPath + ".new", appPath + ".old", settings.stateRoot + "/lexaro/update-issued",
                         QDir(settings.cacheRoot).filePath("lexaro/App_Update.xml"),
                         QDir(settings.cacheRoot).filePath("lexaro/setup.exe")};
  QMap<QString, QString> before;
  for (int i = 0; i < planted.size(); ++i) {
    const QString victim = victims.filePath(QString::number(i));
    writeBytes(victim, "victim " + QByteArray::number(i));
    QDir().mkpath(QFileInfo(planted[i]).absolutePath());
    ASSERT_TRUE(QFile::link(victim, planted[i]));
    before[victim] = sha256Hex(readBytes(victim));
  }
  QFile::setPermissions(settings.cacheRoot + "/lexaro", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QFile::setPermissions(settings.stateRoot + "/lexaro", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

  const QByteArray program = standInBytes() + "\nrelease 2.8.0.2\n";
  server.set("/lexaro-2.8.0.2", program);
  serveSigned(manifestXml("2.8.0.2", "http://x/setup.exe", server.baseUrl() + "lexaro-2.8.0.2", "n",
                          sha256Hex(program), QString::number(program.size()), "5"));
  auto window = openWindow(1);
  window->start();
  ASSERT_TRUE(waitForView(window.get(), View::NewRelease));
  window->onUpdate();
  ASSERT_TRUE(waitForView(window.get(), View::Downloaded));
  child<QPushButton>(window.get(), "install")->click();
  ASSERT_EQ(window->result(), QDialog::Accepted) << window->message().toStdString();
  EXPECT_EQ(readBytes(appPath), program);

  for (auto it = before.cbegin(); it != before.cend(); ++it)
    EXPECT_EQ(sha256Hex(readBytes(it.key())), it.value()) << it.key().toStdString();
  EXPECT_EQ(folderEntries(victims.path()).size(), planted.size());
}
