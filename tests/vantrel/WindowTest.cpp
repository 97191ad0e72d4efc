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

#include "BrimselUpdateDlg.h"
#include "TestHttpServer.h"
#include "TestSupport.h"

using namespace vantrel;
using View = CBrimsel_UpdateDlg::View;

namespace {

// Pictures of the views go to $LEXARO_SCREENSHOTS when it is set.
void SaveScreenshot(QWidget* window, const char* name) {
  const QString folder = qEnvironmentVariable("LEXARO_SCREENSHOTS");
  if (folder.isEmpty()) return;
  QCoreApplication::processEvents();
  window->grab().save(QDir(folder).filePath(QStringLiteral("vantrel-%1.png").arg(QLatin1String(name))));
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    appPath = folder.filePath("lexaro");
    WriteBytes(appPath, "old program");
    args.m_strCurVersion = "2.8.0.1";
    args.m_strAppPath = appPath;
    args.m_strAppFileName = "lexaro";
    args.m_strBaseUrl = server.BaseUrl() + "release/lexaro-windows/";
    args.m_strManifestName = "App_Update.xml";
    args.m_strAppName = "Lexaro for windows";
  }
  std::unique_ptr<CBrimsel_UpdateDlg> Open(int showFlag) {
    args.m_nShowUI = showFlag;
    auto window = std::make_unique<CBrimsel_UpdateDlg>(args);
    window->SetTempFolder(temp.path());
    window->show();
    return window;
  }
  // The window as a silent start leaves it: the check already found `outcome`.
  std::unique_ptr<CBrimsel_UpdateDlg> OpenWithRelease(int outcome, const QString& path, const QString& digest) {
    auto window = Open(0);
    CVantreler found;
    found.m_strVersion = outcome == CHECK_FILE_UPDATE ? "2.8.0.2" : "2.9.0.0";
    found.m_strFileUrl = server.BaseUrl() + path;
    found.m_strSetupUrl = server.BaseUrl() + path;
    found.m_strNotes = ">Faster conversion of tables>Fixed a crash with encrypted files";
    found.m_strDigest = digest;
    window->SetCheckResult(outcome, found);
    window->Start();
    return window;
  }
  template <typename T>
  T* Child(CBrimsel_UpdateDlg* window, const char* name) {
    return window->findChild<T*>(QLatin1String(name));
  }
  bool WaitForView(CBrimsel_UpdateDlg* window, View view) {
    return WaitUntil([&]() { return window->CurrentView() == view; });
  }

  TestHttpServer server;
  QTemporaryDir folder, temp;
  QString appPath;
  LaunchArguments args;
};

}  // namespace

TEST_F(WindowTest, ShownCheckFindsANewRelease) {
  server.Set("/release/lexaro-windows/App_Update.xml",
             ManifestXml("2.9.0.0", server.BaseUrl() + "setup.exe", server.BaseUrl() + "lexaro",
                         ">Faster conversion of tables>Fixed a crash with encrypted files"));
  auto window = Open(1);
  window->Start();
  EXPECT_EQ(window->CurrentView(), View::Checking);
  EXPECT_TRUE(Child<QLabel>(window.get(), "checking")->isVisible());
  QMovie* loading = Child<QLabel>(window.get(), "loading")->movie();
  ASSERT_NE(loading, nullptr);
  EXPECT_TRUE(loading->isValid());
  EXPECT_GT(loading->frameCount(), 1);
  ASSERT_TRUE(WaitForView(window.get(), View::NewRelease));

  EXPECT_EQ(window->CheckResult(), CHECK_SETUP_UPDATE);
  EXPECT_EQ(window->windowTitle(), "Lexaro for windows - Vantrel");
  EXPECT_EQ(Child<QLabel>(window.get(), "releaseHeading")->text(), "New Release Of Lexaro for windows:");
  EXPECT_EQ(Child<QLabel>(window.get(), "version")->text(), "2.9.0.0");
  EXPECT_EQ(Child<QPlainTextEdit>(window.get(), "notes")->toPlainText().split('\n'),
            QStringList({"", ">Faster conversion of tables", ">Fixed a crash with encrypted files"}));
  EXPECT_TRUE(Child<QPushButton>(window.get(), "update")->isVisible());
  EXPECT_FALSE(Child<QLabel>(window.get(), "checking")->isVisible());
  EXPECT_FALSE(Child<QPushButton>(window.get(), "install")->isVisible());
  SaveScreenshot(window.get(), "new-release");
}

TEST_F(WindowTest, ShownCheckWithoutServerShowsNoRelease) {
  args.m_strBaseUrl = QStringLiteral("http://127.0.0.1:%1/release/").arg(ClosedPort());
  auto window = Open(1);
  window->Start();
  ASSERT_TRUE(WaitForView(window.get(), View::NoRelease));
  EXPECT_EQ(window->CheckResult(), CHECK_NO_CONNECTION);
  EXPECT_FALSE(Child<QPushButton>(window.get(), "update")->isVisible());
  EXPECT_TRUE(Child<QPushButton>(window.get(), "cancel")->isVisible());
  SaveScreenshot(window.get(), "no-release");
}

TEST_F(WindowTest, InPlaceUpdateDownloadsInstallsAndRelaunches) {
  const QString mark = folder.filePath("relaunched");
  const QByteArray program = "#!/bin/sh\necho relaunched > '" + mark.toUtf8() + "'\n";
  server.Set("/lexaro-2.8.0.2", program);
  auto window = OpenWithRelease(CHECK_FILE_UPDATE, "lexaro-2.8.0.2", Sha256Hex(program));
  ASSERT_EQ(window->CurrentView(), View::NewRelease);
  QFile::setPermissions(appPath, QFile::permissions(appPath) | QFile::ExeOwner);

  QPushButton* update = Child<QPushButton>(window.get(), "update");
  update->click();
  EXPECT_FALSE(update->isVisible());
  ASSERT_TRUE(WaitForView(window.get(), View::Downloaded));
  EXPECT_EQ(Child<QLabel>(window.get(), "downloadHeading")->text(), "Download Successful!");
  EXPECT_EQ(Child<QProgressBar>(window.get(), "progress")->value(), 1000);
  EXPECT_EQ(window->DownloadPath(), appPath + ".new");
  // A second press cannot start another download.
  window->OnUpdate();
  EXPECT_EQ(window->CurrentView(), View::Downloaded);
  EXPECT_EQ(server.RequestCount(), 1);

  QPushButton* install = Child<QPushButton>(window.get(), "install");
  ASSERT_TRUE(install->isVisible());
  install->click();
  EXPECT_EQ(window->result(), QDialog::Accepted);
  EXPECT_EQ(ReadBytes(appPath + ".old"), "old program");
  EXPECT_EQ(ReadBytes(appPath), program);
  EXPECT_TRUE(WaitUntil([&]() { return QFileInfo::exists(mark); }));
}

TEST_F(WindowTest, InstallerDownloadLandsInTheTemporaryFolder) {
  const QByteArray installer(40000, 'i');
  server.Set("/dl/setup.exe", installer);
  auto window = OpenWithRelease(CHECK_SETUP_UPDATE, "dl/setup.exe", Sha256Hex(installer));
  window->OnUpdate();
  ASSERT_TRUE(WaitForView(window.get(), View::Downloaded));
  EXPECT_EQ(window->DownloadPath(), temp.filePath("setup.exe"));
  EXPECT_EQ(ReadBytes(temp.filePath("setup.exe")), installer);
}

TEST_F(WindowTest, FailedDownloadsShowTheErrorViewAndInstallNothing) {
  const QByteArray program = "#!/bin/sh\n";
  server.Set("/lexaro-2.8.0.2", program);
  struct Row {
    const char* what;
    const char* path;
    QString digest;
  };
  const Row rows[] = {
      {"404", "missing", Sha256Hex(program)},
      {"digest mismatch", "lexaro-2.8.0.2", Sha256Hex("another program")},
      {"no digest over plain HTTP", "lexaro-2.8.0.2", QString()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto window = OpenWithRelease(CHECK_FILE_UPDATE, row.path, row.digest);
    window->OnUpdate();
    ASSERT_TRUE(WaitForView(window.get(), View::DownloadError));
    EXPECT_TRUE(window->DownloadPath().isEmpty());
    EXPECT_FALSE(Child<QPushButton>(window.get(), "install")->isVisible());
    EXPECT_FALSE(Child<QPushButton>(window.get(), "update")->isVisible());
    EXPECT_EQ(FolderEntries(folder.path()), QStringList{"lexaro"});
    EXPECT_EQ(ReadBytes(appPath), "old program");
    if (QLatin1String(row.what) == QLatin1String("digest mismatch")) SaveScreenshot(window.get(), "error");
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
  server.Set("/big", route);
  auto window = OpenWithRelease(CHECK_SETUP_UPDATE, "big", Sha256Hex(body));

  int speeds = 0;
  QObject::connect(window.get(), &CBrimsel_UpdateDlg::downloadProgressed, window.get(),
                   [&](const DownloadProgress& p) { speeds += p.speedChanged ? 1 : 0; }, Qt::QueuedConnection);
  const QImage before = window->BackBuffer().copy();
  window->OnUpdate();
  ASSERT_TRUE(WaitUntil([&]() { return speeds > 0 || window->CurrentView() != View::Downloading; }));
  SaveScreenshot(window.get(), "downloading");
  ASSERT_TRUE(WaitForView(window.get(), View::Downloaded));
  EXPECT_EQ(ReadBytes(window->DownloadPath()), body);
  EXPECT_GT(speeds, 0);

  // The texts went into the back buffer, and a repaint after minimising shows them.
  const QRect texts(260, 40, 240, 20);
  EXPECT_NE(window->BackBuffer().copy(texts), before.copy(texts));
  window->showMinimized();
  window->showNormal();
  QCoreApplication::processEvents();
  EXPECT_EQ(window->grab(texts).toImage().convertToFormat(QImage::Format_RGB32),
            window->BackBuffer().copy(texts));
}

TEST_F(WindowTest, CancelDuringADownloadEndsItAndKeepsNoPartialFile) {
  QByteArray body(2 * 1024 * 1024, 'p');
  TestHttpServer::Route route;
  route.body = body;
  route.pauseEvery = 512 * 1024;
  route.pauseMs = 1000;
  server.Set("/slow", route);
  auto window = OpenWithRelease(CHECK_FILE_UPDATE, "slow", Sha256Hex(body));
  qint64 received = 0;
  QObject::connect(window.get(), &CBrimsel_UpdateDlg::downloadProgressed, window.get(),
                   [&](const DownloadProgress& p) { received = p.downloaded; }, Qt::QueuedConnection);
  window->OnUpdate();
  ASSERT_TRUE(WaitUntil([&]() { return received > 0; }));
  ASSERT_EQ(window->CurrentView(), View::Downloading);
  Child<QPushButton>(window.get(), "cancel")->click();
  EXPECT_EQ(window->result(), QDialog::Rejected);
  EXPECT_EQ(FolderEntries(folder.path()), QStringList{"lexaro"});
}
