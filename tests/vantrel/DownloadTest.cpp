#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "CheckOutcome.h"
#include "StandIn.h"
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "UpdateDownload.h"

using namespace vantrel;

namespace {

QByteArray payload(int size) {
  QByteArray bytes(size, Qt::Uninitialized);
  for (int i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
  return bytes;
}

class DownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    appPath = folder.filePath("lexaro");
    writeBytes(appPath, "old program");
    settings = testSettings(temp.path());
    privateRoot = settings.cacheRoot + "/lexaro";
  }
  DownloadRequest makeRequest(int outcome, const QString& path, const QString& digest, qint64 maxBytes = 1 << 24) {
    DownloadRequest request;
    request.outcome = outcome;
    request.url = server.baseUrl() + path;
    request.appPath = appPath;
    request.digest = digest;
    request.maxBytes = maxBytes;
    request.settings = settings;
    return request;
  }
  DownloadResult run(const DownloadRequest& request) {
    progress.clear();
    return downloadUpdate(request, [this](const DownloadProgress& p) { progress.push_back(p); });
  }

  TestHttpServer server;
  QTemporaryDir folder, temp;
  QString appPath;
  UpdateSettings settings;
  QString privateRoot;  // where the private download folders are made
  std::vector<DownloadProgress> progress;
};

}  // namespace

TEST_F(DownloadTest, InPlaceUpdateLandsBesideTheProgramWhenItsDigestMatches) {
  const QByteArray body = payload(100000);
  server.set("/lexaro-2.8.0.2", body);
  const DownloadResult result = run(makeRequest(CHECK_FILE_UPDATE, "lexaro-2.8.0.2", sha256Hex(body).toUpper()));
  ASSERT_TRUE(result.ok) << result.error.toStdString();
  // A unique name of its own beside the program, readable by the user only.
  EXPECT_TRUE(result.path.startsWith(appPath + ".new-")) << result.path.toStdString();
  EXPECT_EQ(readBytes(result.path), body);
  EXPECT_EQ(QFileInfo(result.path).permissions() & 0x0777, QFile::ReadUser | QFile::WriteUser);
  EXPECT_EQ(readBytes(appPath), "old program");
  EXPECT_EQ(folderEntries(folder.path()), QStringList({"lexaro", QFileInfo(result.path).fileName()}));

  ASSERT_FALSE(progress.empty());
  const DownloadProgress& last = progress.back();
  EXPECT_EQ(last.downloaded, body.size());
  EXPECT_EQ(last.totalText, "/0.10MB)");
  EXPECT_EQ(last.downloadedText, "(0.10MB");
  EXPECT_EQ(last.percentText, "100%");
  // The body came through the 10240-byte buffer: ten blocks at least, plus the start.
  EXPECT_GE(progress.size(), 11u);
}

TEST_F(DownloadTest, InstallerLandsInTheTemporaryFolderUnderItsUrlName) {
  const QByteArray body = payload(30000);
  server.set("/dl/setup.exe", body);
  const DownloadResult result = run(makeRequest(CHECK_SETUP_UPDATE, "dl/setup.exe", sha256Hex(body)));
  ASSERT_TRUE(result.ok) << result.error.toStdString();
  // In a fresh folder of mode 700 under the cache folder.
  const QFileInfo privateFolder(QFileInfo(result.path).absolutePath());
  EXPECT_EQ(privateFolder.absolutePath(), privateRoot);
  EXPECT_TRUE(privateFolder.fileName().startsWith("update-"));
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(privateFolder.absoluteFilePath()).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(QFile::encodeName(privateRoot).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(QFileInfo(result.path).fileName(), "setup.exe");
  EXPECT_EQ(readBytes(result.path), body);
  EXPECT_EQ(folderEntries(folder.path()), QStringList{"lexaro"});
}

TEST_F(DownloadTest, FailuresLeaveNoFile) {
  const QByteArray body = payload(50000);
  TestHttpServer::Route truncated;
  truncated.body = body.left(20000);
  truncated.declaredLength = body.size();
  server.set("/truncated", truncated);
  server.set("/file", body);
  TestHttpServer::Route unsized;  // no Content-Length, cut short
  unsized.body = body.left(30000);
  unsized.sendLength = false;
  server.set("/unsized", unsized);
  const QString refused = "The update was refused: its signature/digest does not match.";
  const QString unreachable = "Could not reach the update server (";

  struct Row {
    const char* what;
    const char* path;
    QString digest;
    qint64 maxBytes;
    int requests;  // how many reach the server; -1: not counted
    QString message;
  };
  const Row rows[] = {
      {"404", "missing", sha256Hex(body), 1 << 20, 1, unreachable + "the server answered 404)."},
      {"digest mismatch", "file", sha256Hex("something else"), 1 << 20, 1, refused},
      {"digest that is no SHA-256", "file", "abc", 1 << 20, 1, refused},
      {"no digest", "file", QString(), 1 << 20, 0, refused},
      {"connection breaks off", "truncated", sha256Hex(body), 1 << 20, 1, unreachable + "the transfer broke off)."},
      // Qt may ask twice when a body without a length ends with the connection.
      {"no length and cut short", "unsized", sha256Hex(body), 1 << 20, -1, refused},
      {"larger than the signed size", "file", sha256Hex(body), 40000, 1,
       "The update was refused: the download is larger than the release announces."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const int before = server.requestCount();
    for (int outcome : {CHECK_FILE_UPDATE, CHECK_SETUP_UPDATE}) {
      const DownloadResult result = run(makeRequest(outcome, row.path, row.digest, row.maxBytes));
      EXPECT_FALSE(result.ok);
      EXPECT_EQ(result.error.toStdString(), row.message.toStdString());
    }
    if (row.requests >= 0) EXPECT_EQ(server.requestCount() - before, 2 * row.requests);
    EXPECT_EQ(folderEntries(folder.path()), QStringList{"lexaro"});
    EXPECT_EQ(readBytes(appPath), "old program");
    EXPECT_TRUE(folderEntries(privateRoot).isEmpty());
  }
}

TEST_F(DownloadTest, NoServerFails) {
  DownloadRequest request = makeRequest(CHECK_FILE_UPDATE, "x", sha256Hex("x"));
  request.url = QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort());
  const DownloadResult result = run(request);
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.error.startsWith("Could not reach the update server (")) << result.error.toStdString();
  EXPECT_EQ(folderEntries(folder.path()), QStringList{"lexaro"});
}

TEST_F(DownloadTest, InstallerNameFromTheUrlMustStayInTheFolder) {
  struct Row {
    const char* url;
    const char* name;  // nullptr: refused
  };
  const Row rows[] = {
      {"http://h/dl/setup.exe", "setup.exe"},
      {"http://h/dl/setup%20v2.exe?x=1", "setup v2.exe"},
      {"http://h/dl/", nullptr},
      {"http://h", nullptr},
      {"http://h/dl/.", nullptr},
      {"http://h/dl/..", nullptr},
      {"http://h/dl/..%2F..%2Fetc%2Fpasswd", nullptr},
      {"http://h/dl/a%5Cb.exe", nullptr},
      {"http://h/dl/%2E%2E", nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.url);
    QString name, error;
    const bool ok = installerNameFromUrl(row.url, &name, &error);
    if (row.name) {
      ASSERT_TRUE(ok);
      EXPECT_EQ(name, row.name);
    } else {
      EXPECT_FALSE(ok);
      EXPECT_FALSE(error.isEmpty());
    }
  }
  // The refused name is never fetched.
  server.set("/dl/..", "x");
  EXPECT_FALSE(run(makeRequest(CHECK_SETUP_UPDATE, "dl/..", sha256Hex("x"))).ok);
  EXPECT_EQ(server.requestCount(), 0);
  // Only HTTP addresses are downloaded.
  DownloadRequest local = makeRequest(CHECK_SETUP_UPDATE, "x", sha256Hex("x"));
  local.url = "file://" + appPath;
  EXPECT_FALSE(run(local).ok);
  EXPECT_TRUE(folderEntries(privateRoot).isEmpty());
}

TEST_F(DownloadTest, StallsAndTooSlowDownloadsEnd) {
  const QByteArray body = payload(60000);
  TestHttpServer::Route stall;
  stall.body = body;
  stall.pauseEvery = 20000;
  stall.pauseMs = 1200;
  server.set("/stall", stall);
  settings.stallTimeoutMs = 300;
  DownloadResult result = run(makeRequest(CHECK_FILE_UPDATE, "stall", sha256Hex(body)));
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error.toStdString(), "Could not reach the update server (no answer in time).");

  // Never a stall, but far below the minimum average rate once the grace is over.
  TestHttpServer::Route trickle;
  trickle.body = body;
  trickle.pauseEvery = 100;
  trickle.pauseMs = 50;
  TestHttpServer idle;  // not busy with the stalled answer above
  idle.set("/trickle", trickle);
  settings.stallTimeoutMs = 3000;
  settings.fileGraceMs = 300;
  settings.fileMinBytesPerSecond = 100000;
  DownloadRequest request = makeRequest(CHECK_SETUP_UPDATE, "trickle", sha256Hex(body));
  request.url = idle.baseUrl() + "trickle";
  result = run(request);
  ASSERT_FALSE(progress.empty());  // bytes did arrive
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error.toStdString(), "Could not reach the update server (the download is too slow).");
  EXPECT_EQ(folderEntries(folder.path()), QStringList{"lexaro"});
  EXPECT_TRUE(folderEntries(privateRoot).isEmpty());
}

TEST_F(DownloadTest, APlantedLinkForThePrivateFoldersIsRefused) {
  // Another user's link where the private folders go: nothing is written through it.
  QTemporaryDir victim;
  writeBytes(victim.filePath("keep"), "victim");
  QDir().mkpath(settings.cacheRoot);
  ASSERT_TRUE(QFile::link(victim.path(), privateRoot));
  const QByteArray body = payload(1000);
  server.set("/dl/setup.exe", body);
  const DownloadResult result = run(makeRequest(CHECK_SETUP_UPDATE, "dl/setup.exe", sha256Hex(body)));
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.error.startsWith("The update could not be saved (")) << result.error.toStdString();
  EXPECT_EQ(folderEntries(victim.path()), QStringList{"keep"});
  EXPECT_EQ(readBytes(victim.filePath("keep")), "victim");
}

TEST_F(DownloadTest, WithoutContentLengthShowsSizeAndSpeedButNoTotal) {
  // Three pieces with pauses that together outlast the one-second speed window.
  const QByteArray body = payload(300000);
  TestHttpServer::Route route;
  route.body = body;
  route.sendLength = false;
  route.pauseEvery = 100000;
  route.pauseMs = 700;
  server.set("/stream", route);
  const DownloadResult result = run(makeRequest(CHECK_FILE_UPDATE, "stream", sha256Hex(body)));
  ASSERT_TRUE(result.ok) << result.error.toStdString();
  EXPECT_EQ(readBytes(result.path), body);

  bool sawSpeed = false;
  for (const DownloadProgress& p : progress) {
    EXPECT_EQ(p.total, -1);
    EXPECT_EQ(p.totalText, "/-- --)");
    EXPECT_EQ(p.percentText, "-- --");
    if (p.speedChanged) {
      sawSpeed = true;
      EXPECT_TRUE(p.speedText.endsWith("KB/s") || p.speedText.endsWith("MB/s")) << p.speedText.toStdString();
      EXPECT_EQ(p.timeText, "-- --");
    }
  }
  EXPECT_TRUE(sawSpeed);
  EXPECT_EQ(progress.back().downloadedText, "(0.29MB");
}
