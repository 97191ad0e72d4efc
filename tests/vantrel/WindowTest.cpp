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

#include "UpdateWindow.h"
#include "TestHttpServer.h"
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
    window->setTempFolder(temp.path());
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

  TestHttpServer server;
  QTemporaryDir folder, temp;
  QString appPath;
  LaunchArguments args;
};

}  // namespace

TEST_F(WindowTest, ShownCheckFindsANewRelease) {
  server.set("/release/lexaro-windows/App_Update.xml",
             manifestXml("2.9.0.0", server.baseUrl() + "setup.exe", server.baseUrl() + "lexaro",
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
  EXPECT_FALSE(child<QPushButton>(window.get(), "update")->isVisible());
  EXPECT_TRUE(child<QPushButton>(window.get(), "cancel")->isVisible());
  saveScreenshot(window.get(), "no-release");
}

TEST_F(WindowTest, InPlaceUpdateDownloadsInstallsAndRelaunches) {
  const QString mark = folder.filePath("relaunched");
  const QByteArray program = "#!/bin/sh\necho relaunched > '" + mark.toUtf8() + "'\n";
  server.set("/lexaro-2.8.0.2", program);
  auto window = openWithRelease(CHECK_FILE_UPDATE, "lexaro-2.8.0.2", sha256Hex(program));
  ASSERT_EQ(window->currentView(), View::NewRelease);
  QFile::setPermissions(appPath, QFile::permissions(appPath) | QFile::ExeOwner);

  QPushButton* update = child<QPushButton>(window.get(), "update");
  update->click();
  EXPECT_FALSE(update->isVisible());
  ASSERT_TRUE(waitForView(window.get(), View::Downloaded));
  EXPECT_EQ(child<QLabel>(window.get(), "downloadHeading")->text(), "Download Successful!");
  EXPECT_EQ(child<QProgressBar>(window.get(), "progress")->value(), 1000);
  EXPECT_EQ(window->downloadPath(), appPath + ".new");
  // A second press cannot start another download.
  window->onUpdate();
  EXPECT_EQ(window->currentView(), View::Downloaded);
  EXPECT_EQ(server.requestCount(), 1);

  QPushButton* install = child<QPushButton>(window.get(), "install");
  ASSERT_TRUE(install->isVisible());
  install->click();
  EXPECT_EQ(window->result(), QDialog::Accepted);
  EXPECT_EQ(readBytes(appPath + ".old"), "old program");
  EXPECT_EQ(readBytes(appPath), program);
  EXPECT_TRUE(waitUntil([&]() { return QFileInfo::exists(mark); }));
}

TEST_F(WindowTest, InstallerDownloadLandsInTheTemporaryFolder) {
  const QByteArray installer(40000, 'i');
  server.set("/dl/setup.exe", installer);
  auto window = openWithRelease(CHECK_SETUP_UPDATE, "dl/setup.exe", sha256Hex(installer));
  window->onUpdate();
  ASSERT_TRUE(waitForView(window.get(), View::Downloaded));
  EXPECT_EQ(window->downloadPath(), temp.filePath("setup.exe"));
  EXPECT_EQ(readBytes(temp.filePath("setup.exe")), installer);
}

TEST_F(WindowTest, FailedDownloadsShowTheErrorViewAndInstallNothing) {
  const QByteArray program = "#!/bin/sh\n";
  server.set("/lexaro-2.8.0.2", program);
  struct Row {
    const char* what;
    const char* path;
    QString digest;
  };
  const Row rows[] = {
      {"404", "missing", sha256Hex(program)},
      {"digest mismatch", "lexaro-2.8.0.2", sha256Hex("another program")},
      {"no digest over plain HTTP", "lexaro-2.8.0.2", QString()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto window = openWithRelease(CHECK_FILE_UPDATE, row.path, row.digest);
    window->onUpdate();
    ASSERT_TRUE(waitForView(window.get(), View::DownloadError));
    EXPECT_TRUE(window->downloadPath().isEmpty());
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
