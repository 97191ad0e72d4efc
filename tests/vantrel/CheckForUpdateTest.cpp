#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "StandIn.h"
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "UpdateChecker.h"

using namespace vantrel;

namespace {

const QString kBase = QStringLiteral("release/lexaro-windows/");
const QString kName = QStringLiteral("App_Update.xml");

// Every manifest here is signed with the test key unless a test says otherwise.
class CheckForUpdateTest : public ::testing::Test {
 protected:
  int check(const QByteArray& manifest, const QString& current = QStringLiteral("2.8.0.1")) {
    server.set("/" + kBase + kName, manifest);
    server.set("/" + kBase + kName + ".sig", signBytes(manifest));
    return checkNow(current);
  }
  int checkNow(const QString& current = QStringLiteral("2.8.0.1")) {
    return checker.checkForUpdate(server.baseUrl() + kBase, current, kName);
  }

  TestHttpServer server;
  QTemporaryDir temp;
  UpdateChecker checker{testSettings(temp.path())};
};

}  // namespace

TEST_F(CheckForUpdateTest, OutcomesForManifestVersions) {
  struct Row {
    const char* version;
    int outcome;
  };
  const Row rows[] = {{"2.8.0.2", 8}, {"2.8.1", 8},     {"2.9.0.0", 9},   {"3.0", 9},  {"2.8.0.1", 6},
                      {"2.7.9.9", 6}, {"2..9", 9},      {"2.8.0.1.1", 6}, {"2.9a", 6}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.version);
    EXPECT_EQ(check(manifestXml(row.version, "http://x/setup.exe", "http://x/lexaro", ">a")), row.outcome);
    EXPECT_EQ(checker.manifest().version, QString::fromLatin1(row.version));
  }
  // A malformed running version reads as up to date too.
  EXPECT_EQ(check(manifestXml("3.0", "s", "f", "n"), "2.8.x"), CHECK_UP_TO_DATE);
}

TEST_F(CheckForUpdateTest, ReadsTheEntriesByPositionAndWritesNoCopy) {
  const QByteArray manifest =
      manifestXml("2.8.0.2", "http://x/setup.exe", "http://x/lexaro", ">One>Two & three", anyDigest(), "5000", "7");
  ASSERT_EQ(check(manifest), CHECK_FILE_UPDATE);
  EXPECT_EQ(checker.manifest().setupUrl, "http://x/setup.exe");
  EXPECT_EQ(checker.manifest().fileUrl, "http://x/lexaro");
  EXPECT_EQ(checker.manifest().notes, ">One>Two & three");
  EXPECT_EQ(checker.manifest().digest, anyDigest());
  EXPECT_EQ(checker.manifest().size, 5000);
  EXPECT_EQ(checker.manifest().issued, 7u);
  // The manifest is read from memory: only the remembered issue number is written.
  EXPECT_EQ(folderEntries(temp.path()), QStringList({"runtime", "state"}));
  EXPECT_EQ(server.requested(), QStringList({"/" + kBase + kName, "/" + kBase + kName + ".sig"}));
}

// The digest, size and issue number every accepted manifest ends with.
#define TAIL "<h>dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd</h><s>100</s><i>1</i>"

TEST_F(CheckForUpdateTest, StructureNotNamesCounts) {
  const QByteArray plain = manifestXml("2.9.0.0", "http://x/setup.exe", "http://x/lexaro", ">n");
  ASSERT_EQ(check(plain), CHECK_SETUP_UPDATE);
  const Manifest expected = checker.manifest();

  struct Row {
    const char* what;
    const char* xml;
  };
  const Row rows[] = {
      {"comment between the entries",
       "<update><release><version>2.9.0.0</version><!-- installer next -->"
       "<setup>http://x/setup.exe</setup><file>http://x/lexaro</file><notes>&gt;n</notes>" TAIL "</release></update>"},
      {"any element names, with a declaration and comments around",
       "<?xml version=\"1.0\"?><!-- top --><a><b><c>2.9.0.0</c><d>http://x/setup.exe</d>"
       "<e>http://x/lexaro</e><f>&gt;n</f>" TAIL "</b><later><x>9.9</x></later></a>"},
      {"text between the entries",
       "<r><e>junk<v>2.9.0.0</v>more<s>http://x/setup.exe</s><f>http://x/lexaro</f><n>&gt;n</n>" TAIL "</e></r>"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(check(row.xml), CHECK_SETUP_UPDATE);
    EXPECT_EQ(checker.manifest().version, expected.version);
    EXPECT_EQ(checker.manifest().setupUrl, expected.setupUrl);
    EXPECT_EQ(checker.manifest().fileUrl, expected.fileUrl);
    EXPECT_EQ(checker.manifest().notes, expected.notes);
  }
}

TEST_F(CheckForUpdateTest, BrokenManifestsGiveOutcome4AndEmptyFields) {
  struct Row {
    const char* what;
    const char* xml;
  };
  const Row rows[] = {
      {"three children", "<u><r><v>2.9</v><s>http://x/s</s><f>http://x/f</f></r></u>"},
      {"empty fourth", "<u><r><v>2.9</v><s>http://x/s</s><f>http://x/f</f><n></n></r></u>"},
      {"empty first", "<u><r><v/><s>http://x/s</s><f>http://x/f</f><n>n</n></r></u>"},
      {"no release entry", "<u/>"},
      {"not XML", "this is not a manifest"},
      {"unclosed", "<u><r><v>2.9</v><s>s</s><f>f</f><n>n</n></r>"},
      {"empty body", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(check(row.xml), CHECK_BAD_MANIFEST);
    EXPECT_TRUE(checker.manifest().version.isEmpty());
    EXPECT_TRUE(checker.manifest().setupUrl.isEmpty());
    EXPECT_TRUE(checker.manifest().fileUrl.isEmpty());
    EXPECT_TRUE(checker.manifest().notes.isEmpty());
  }
}

TEST_F(CheckForUpdateTest, AnErrorStatusIsNoManifest) {
  // Nothing is served under the name: the server's 404 page arrives instead.
  EXPECT_EQ(checkNow(), CHECK_NO_CONNECTION);
  EXPECT_EQ(checker.reason(), "the server answered 404");
  EXPECT_EQ(server.requestCount(), 1);
  // An error page is never read as a manifest, whatever it holds.
  TestHttpServer::Route route;
  route.status = 500;
  route.body = manifestXml("2.8.0.2", "s", "f", "n");
  server.set("/" + kBase + kName, route);
  server.set("/" + kBase + kName + ".sig", signBytes(route.body));
  EXPECT_EQ(checkNow(), CHECK_NO_CONNECTION);
  EXPECT_EQ(checker.reason(), "the server answered 500");
}

TEST_F(CheckForUpdateTest, NoServerGivesOutcome2) {
  const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(closedPort()) + kBase;
  EXPECT_EQ(checker.checkForUpdate(base, "2.8.0.1", kName), CHECK_NO_CONNECTION);
  EXPECT_FALSE(checker.reason().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(temp.filePath(kName)));
  // Not an HTTP address at all.
  EXPECT_EQ(checker.checkForUpdate("file:///etc/", "2.8.0.1", "hostname"), CHECK_NO_CONNECTION);
}

TEST_F(CheckForUpdateTest, EmptyCurrentVersionGivesOutcome5) {
  EXPECT_EQ(check(manifestXml("2.9", "s", "f", "n"), QString()), CHECK_NO_VERSION);
  // A broken manifest is reported first.
  EXPECT_EQ(check("<u/>", QString()), CHECK_BAD_MANIFEST);
}

TEST_F(CheckForUpdateTest, FifthChildIsTheDigest) {
  const QString digest(64, 'c');
  ASSERT_EQ(check(manifestXml("2.8.0.2", "s", "f", "n", "\n   " + digest + "  ")), CHECK_FILE_UPDATE);
  EXPECT_EQ(checker.manifest().digest, digest);
}
