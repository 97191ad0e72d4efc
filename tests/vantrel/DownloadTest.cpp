#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "CheckOutcome.h"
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
  }
  DownloadRequest makeRequest(int outcome, const QString& path, const QString& digest) {
    DownloadRequest request;
    request.outcome = outcome;
    request.url = server.baseUrl() + path;
    request.appPath = appPath;
    request.tempFolder = temp.path();
    request.digest = digest;
    return request;
  }
  DownloadResult run(const DownloadRequest& request) {
    progress.clear();
    return downloadUpdate(request, [this](const DownloadProgress& p) { progress.push_back(p); });
  }

  TestHttpServer server;
  QTemporaryDir folder, temp;
  QString appPath;
  std::vector<DownloadProgress> progress;
};

}  // namespace

TEST_F(DownloadTest, InPlaceUpdateLandsBesideTheProgramWhenItsDigestMatches) {
  const QByteArray body = payload(100000);
  server.set("/lexaro-2.8.0.2", body);
  const DownloadResult result = run(makeRequest(CHECK_FILE_UPDATE, "lexaro-2.8.0.2", sha256Hex(body).toUpper()));
  ASSERT_TRUE(result.ok) << result.error.toStdString();
  EXPECT_EQ(result.path, appPath + ".new");
  EXPECT_EQ(readBytes(appPath + ".new"), body);
  EXPECT_EQ(readBytes(appPath), "old program");
  EXPECT_EQ(folderEntries(folder.path()), QStringList({"lexaro", "lexaro.new"}));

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
  EXPECT_EQ(result.path, temp.filePath("setup.exe"));
  EXPECT_EQ(readBytes(result.path), body);
  EXPECT_EQ(folderEntries(temp.path()), QStringList{"setup.exe"});
}

TEST_F(DownloadTest, FailuresLeaveNoFile) {
  const QByteArray body = payload(50000);
  TestHttpServer::Route truncated;
  truncated.body = body.left(20000);
  truncated.declaredLength = body.size();
  server.set("/truncated", truncated);
  server.set("/file", body);

  struct Row {
    const char* what;
    const char* path;
    QString digest;
    int requests;  // how many reach the server
  };
  const Row rows[] = {
      {"404", "missing", sha256Hex(body), 1},
      {"digest mismatch", "file", sha256Hex("something else"), 1},
      {"digest that is no SHA-256", "file", "abc", 1},
      {"no digest over plain HTTP", "file", QString(), 0},
      {"connection breaks off", "truncated", sha256Hex(body), 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const int before = server.requestCount();
    for (int outcome : {CHECK_FILE_UPDATE, CHECK_SETUP_UPDATE}) {
      const DownloadResult result = run(makeRequest(outcome, row.path, row.digest));
      EXPECT_FALSE(result.ok);
      EXPECT_FALSE(result.error.isEmpty());
    }
    EXPECT_EQ(server.requestCount() - before, 2 * row.requests);
    EXPECT_EQ(folderEntries(folder.path()), QStringList{"lexaro"});
    EXPECT_EQ(readBytes(appPath), "old program");
    EXPECT_TRUE(folderEntries(temp.path()).isEmpty());
  }
}

TEST_F(DownloadTest, NoServerFails) {
  DownloadRequest request = makeRequest(CHECK_FILE_UPDATE, "x", sha256Hex("x"));
  request.url = QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort());
  EXPECT_FALSE(run(request).ok);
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
    QString path, error;
    const bool ok = downloadTargetPath(CHECK_SETUP_UPDATE, row.url, appPath, temp.path(), &path, &error);
    if (row.name) {
      ASSERT_TRUE(ok);
      EXPECT_EQ(path, temp.filePath(row.name));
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
  EXPECT_TRUE(folderEntries(temp.path()).isEmpty());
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
  EXPECT_EQ(readBytes(appPath + ".new"), body);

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
