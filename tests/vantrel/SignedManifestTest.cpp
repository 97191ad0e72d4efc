#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "IssueRecord.h"
#include "ReleaseSigning.h"
#include "SignatureCheck.h"
#include "StandIn.h"
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "UpdateChecker.h"
#include "UpdateMessages.h"

using namespace vantrel;

namespace {

const QString kPath = QStringLiteral("/rel/App_Update.xml");

class SignedManifestTest : public ::testing::Test {
 protected:
  void SetUp() override { settings = testSettings(temp.path()); }
  int checkWith(const QByteArray& manifest, const QByteArray& signatureFile, const QString& current = "2.8.0.1") {
    server.set(kPath, manifest);
    if (!signatureFile.isNull()) server.set(kPath + ".sig", signatureFile);
    UpdateChecker checker(settings);
    const int outcome = checker.checkForUpdate(server.baseUrl() + "rel/", current, "App_Update.xml", appPath);
    accepted = checker.manifest();
    reason = checker.reason();
    return outcome;
  }
  int checkSigned(const QByteArray& manifest) { return checkWith(manifest, signBytes(manifest)); }

  TestHttpServer server;
  QTemporaryDir temp;
  UpdateSettings settings;
  QString appPath;
  Manifest accepted;
  QString reason;
};

QByteArray otherPrivateKey() {
  QByteArray pem, publicKey;
  makeKeyPair(&pem, &publicKey);
  return pem;
}

}  // namespace

TEST_F(SignedManifestTest, OnlyAManifestSignedWithTheReleaseKeyIsAccepted) {
  const QByteArray manifest = manifestXml("2.8.0.2", "http://x/s", "http://x/f", "n");
  QByteArray tampered = manifest;
  tampered.replace("2.8.0.2", "2.8.0.3");
  struct Row {
    const char* what;
    QByteArray served;
    QByteArray signatureFile;  // null: no signature file on the server
    int outcome;
  };
  const Row rows[] = {
      {"signed over plain HTTP", manifest, signBytes(manifest), CHECK_FILE_UPDATE},
      {"signature as Base64 text", manifest, signBytes(manifest).toBase64() + "\n", CHECK_FILE_UPDATE},
      {"unsigned", manifest, QByteArray(), CHECK_REFUSED},
      {"signed with another key", manifest, signBytes(manifest, otherPrivateKey()), CHECK_REFUSED},
      {"changed after signing", tampered, signBytes(manifest), CHECK_REFUSED},
      {"signature file of garbage", manifest, QByteArray(64, 'x'), CHECK_REFUSED},
      {"empty signature file", manifest, QByteArray(""), CHECK_REFUSED},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TestHttpServer::Route missing;  // no signature left from an earlier row
    missing.status = 404;
    server.set(kPath + ".sig", missing);
    EXPECT_EQ(checkWith(row.served, row.signatureFile), row.outcome);
    EXPECT_EQ(accepted.version.isEmpty(), row.outcome != CHECK_FILE_UPDATE);
  }
}

TEST_F(SignedManifestTest, WithoutAReleaseKeyNothingIsAccepted) {
  settings.publicKey.clear();
  const QByteArray manifest = manifestXml("2.8.0.2", "http://x/s", "http://x/f", "n");
  EXPECT_EQ(checkSigned(manifest), CHECK_NO_KEY);
  EXPECT_TRUE(accepted.version.isEmpty());
}

TEST_F(SignedManifestTest, ASignedManifestMustNameDigestSizeAndIssue) {
  struct Row {
    const char* what;
    QString digest, size, issued;
    int outcome;
  };
  const Row rows[] = {
      {"complete", anyDigest(), "100", "3", CHECK_FILE_UPDATE},
      {"no digest", QString(), "100", "3", CHECK_REFUSED},
      {"digest that is no SHA-256", "abc", "100", "3", CHECK_REFUSED},
      {"no size", anyDigest(), QString(), "3", CHECK_BAD_MANIFEST},
      {"no issue number", anyDigest(), "100", QString(), CHECK_BAD_MANIFEST},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(checkSigned(manifestXml("2.8.0.2", "http://x/s", "http://x/f", "n", row.digest, row.size, row.issued)),
              row.outcome);
  }
  // An empty digest element counts as none.
  const QByteArray empty = "<u><r><v>2.8.0.2</v><s>http://x/s</s><f>http://x/f</f><n>n</n><h/><z>1</z><i>3</i></r></u>";
  EXPECT_EQ(checkSigned(empty), CHECK_REFUSED);
}

TEST_F(SignedManifestTest, AnOlderSignedManifestIsRefusedAsAReplay) {
  const auto manifest = [](const char* version, const char* issued) {
    return manifestXml(version, "http://x/s", "http://x/f", "n", anyDigest(), "100", issued);
  };
  ASSERT_EQ(checkSigned(manifest("2.8.0.3", "2026121602")), CHECK_FILE_UPDATE);
  // The same manifest again is fine; an older one, though validly signed, is not.
  EXPECT_EQ(checkSigned(manifest("2.8.0.3", "2026121602")), CHECK_FILE_UPDATE);
  EXPECT_EQ(checkSigned(manifest("2.8.0.2", "2026121601")), CHECK_REPLAYED);
  EXPECT_TRUE(accepted.version.isEmpty());
  EXPECT_EQ(checkSigned(manifest("2.8.0.4", "2026121603")), CHECK_FILE_UPDATE);
  EXPECT_EQ(IssueRecord(settings.stateRoot).newestAccepted(), 2026121603u);
  // Versions not above the running one are never offered, whatever the issue.
  EXPECT_EQ(checkWith(manifest("2.8.0.4", "2026121604"), signBytes(manifest("2.8.0.4", "2026121604")), "2.8.0.4"),
            CHECK_UP_TO_DATE);
  // An unsigned manifest does not move the record.
  EXPECT_EQ(checkWith(manifest("2.8.0.5", "2026121699"), QByteArray(64, 'x')), CHECK_REFUSED);
  EXPECT_EQ(IssueRecord(settings.stateRoot).newestAccepted(), 2026121604u);
}

TEST_F(SignedManifestTest, TheRecordIsWrittenOverALinkNeverThroughIt) {
  const QString victim = temp.filePath("victim");
  writeBytes(victim, "the victim's own data");
  QDir().mkpath(settings.stateRoot + "/lexaro");
  ASSERT_TRUE(QFile::link(victim, settings.stateRoot + "/lexaro/update-issued"));
  ASSERT_EQ(checkSigned(manifestXml("2.8.0.2", "http://x/s", "http://x/f", "n", anyDigest(), "100", "42")),
            CHECK_FILE_UPDATE);
  EXPECT_EQ(readBytes(victim), "the victim's own data");
  EXPECT_FALSE(QFileInfo(settings.stateRoot + "/lexaro/update-issued").isSymLink());
  EXPECT_EQ(IssueRecord(settings.stateRoot).newestAccepted(), 42u);
}

// When the newest accepted issue cannot be remembered the next check could
// not tell a replay, so the manifest is refused, saying why.
TEST_F(SignedManifestTest, AnIssueThatCannotBeRememberedIsRefused) {
  const QString record = settings.stateRoot + "/lexaro/update-issued";
  const QString elsewhere = temp.filePath("elsewhere");
  QDir().mkpath(elsewhere);
  struct Row {
    const char* what;
    std::function<bool()> spoil;  // false: the case cannot be made here
  };
  QString mounted;
  const Row rows[] = {
      {"state folder is a link", [&] { return QFile::link(elsewhere, settings.stateRoot + "/lexaro"); }},
      {"state folder is a file", [&] { return writeBytes(settings.stateRoot + "/lexaro", "x"), true; }},
      {"state root is a file",
       [&] { return QDir(settings.stateRoot).removeRecursively() && (writeBytes(settings.stateRoot, "x"), true); }},
      {"record is a folder", [&] { return QDir().mkpath(record + "/x"); }},
      {"full disk",
       [&] {
         // A tiny file system filled to the last block.
         if (::geteuid() != 0) return false;  // mounting needs root
         QDir().mkpath(settings.stateRoot + "/lexaro");
         const QString folder = settings.stateRoot + "/lexaro";
         if (std::system(("mount -t tmpfs -o size=4k tmpfs '" + folder + "'").toUtf8().constData()) != 0)
           return false;
         mounted = folder;
         QFile fill(folder + "/fill");
         if (!fill.open(QIODevice::WriteOnly)) return false;
         while (fill.write(QByteArray(512, 'x')) > 0 && fill.flush()) {
         }
         return true;
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    QDir(settings.stateRoot).removeRecursively();
    QFile::remove(settings.stateRoot);
    QDir().mkpath(settings.stateRoot);
    if (!row.spoil()) {
      std::fprintf(stderr, "case \"%s\" skipped: it cannot be made here\n", row.what);
      continue;
    }
    EXPECT_EQ(checkSigned(manifestXml("2.8.0.2", "http://x/s", "http://x/f", "n", anyDigest(), "100", "7")),
              CHECK_UNRECORDED);
    EXPECT_TRUE(accepted.version.isEmpty());
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_TRUE(checkOutcomeMessage(CHECK_UNRECORDED, reason).contains(reason));
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
    if (!mounted.isEmpty()) {
      std::system(("umount '" + mounted + "'").toUtf8().constData());
      mounted.clear();
    }
  }
}

TEST_F(SignedManifestTest, SizeLimitStallAndDeadlineEndTheRequest) {
  settings.manifestMaxBytes = 2000;
  QByteArray big = manifestXml("2.8.0.2", "http://x/s", "http://x/f", QByteArray(3000, 'n'));
  EXPECT_EQ(checkSigned(big), CHECK_BAD_MANIFEST);

  // The same without a Content-Length: the limit counts what arrives.
  TestHttpServer::Route endless;
  endless.body = QByteArray(200000, 'x');
  endless.sendLength = false;
  server.set(kPath, endless);
  UpdateChecker checker(settings);
  EXPECT_EQ(checker.checkForUpdate(server.baseUrl() + "rel/", "2.8.0.1", "App_Update.xml"), CHECK_BAD_MANIFEST);

  // A server that stops sending...
  settings.stallTimeoutMs = 300;
  TestHttpServer::Route stall;
  stall.body = manifestXml("2.8.0.2", "http://x/s", "http://x/f", "n");
  stall.pauseEvery = 20;
  stall.pauseMs = 1200;
  server.set(kPath, stall);
  UpdateChecker stalled(settings);
  EXPECT_EQ(stalled.checkForUpdate(server.baseUrl() + "rel/", "2.8.0.1", "App_Update.xml"), CHECK_NO_CONNECTION);
  EXPECT_EQ(stalled.reason(), "no answer in time");

  // ...and one trickling bytes fast enough never to stall.
  settings.stallTimeoutMs = 3000;
  settings.manifestDeadlineMs = 600;
  TestHttpServer::Route trickle = stall;
  trickle.pauseEvery = 5;
  trickle.pauseMs = 100;
  server.set(kPath, trickle);
  UpdateChecker slow(settings);
  EXPECT_EQ(slow.checkForUpdate(server.baseUrl() + "rel/", "2.8.0.1", "App_Update.xml"), CHECK_NO_CONNECTION);
  EXPECT_EQ(slow.reason(), "the server took too long to answer");
}

TEST_F(SignedManifestTest, ANewerReleaseForAFolderThatCannotBeWrittenIsSystemWide) {
  // Nobody, not even root, can create files in /proc.
  appPath = "/proc/lexaro";
  const QByteArray manifest = manifestXml("2.8.0.2", "http://x/s", "http://x/f", "n");
  EXPECT_EQ(checkSigned(manifest), CHECK_SYSTEM_WIDE);
  EXPECT_EQ(checkWith(manifest, signBytes(manifest), "2.8.0.2"), CHECK_UP_TO_DATE);
  appPath = temp.filePath("lexaro");
  EXPECT_EQ(checkSigned(manifest), CHECK_FILE_UPDATE);
}

TEST(UpdateMessages, EachOutcomeSaysWhatHappened) {
  EXPECT_EQ(checkOutcomeMessage(CHECK_UP_TO_DATE, QString()), "You have the newest version.");
  EXPECT_EQ(checkOutcomeMessage(CHECK_NO_CONNECTION, "the server answered 404"),
            "Could not reach the update server (the server answered 404).");
  EXPECT_EQ(checkOutcomeMessage(CHECK_REFUSED, QString()), "The update was refused: its signature/digest does not match.");
  EXPECT_EQ(checkOutcomeMessage(CHECK_SYSTEM_WIDE, QString()),
            "Lexaro is installed system-wide; update it with your package manager.");
  QStringList all;
  for (int outcome : {CHECK_NO_CONNECTION, CHECK_BAD_MANIFEST, CHECK_NO_VERSION, CHECK_UP_TO_DATE, CHECK_REFUSED,
                      CHECK_REPLAYED, CHECK_SYSTEM_WIDE, CHECK_NO_KEY, CHECK_UNRECORDED}) {
    const QString text = checkOutcomeMessage(outcome, "x");
    EXPECT_FALSE(text.isEmpty()) << outcome;
    EXPECT_FALSE(all.contains(text)) << text.toStdString();
    all << text;
  }
}

TEST(SignatureCheck, KeysAndSignatureFiles) {
  const QByteArray message = "manifest";
  const QByteArray signature = signBytes(message);
  EXPECT_TRUE(signatureValid(testKey().publicKey, message, signature));
  EXPECT_FALSE(signatureValid(testKey().publicKey, message + " ", signature));
  EXPECT_FALSE(signatureValid(QByteArray(32, '\0'), message, signature));
  EXPECT_FALSE(signatureValid(testKey().publicKey.left(31), message, signature));
  EXPECT_EQ(signatureFromFile(signature), signature);
  EXPECT_EQ(signatureFromFile(signature.toBase64() + "\r\n"), signature);
  EXPECT_TRUE(signatureFromFile("not a signature").isEmpty());
  EXPECT_EQ(publicKeyFromHex(" " + QString::fromLatin1(testKey().publicKey.toHex()) + "\n"), testKey().publicKey);
  EXPECT_TRUE(publicKeyFromHex(QString(63, 'a')).isEmpty());
  EXPECT_TRUE(publicKeyFromHex(QString(64, 'g')).isEmpty());
}

TEST(ReleaseKeySetting, OnlyALexaroConfTheUserCannotChangeNamesTheKey) {
  QTemporaryDir folder;
  const QString conf = folder.filePath("lexaro.conf");
  const QString hex = QString::fromLatin1(testKey().publicKey.toHex());
  writeBytes(conf, ("[Links]\nReleaseBaseUrl=https://example.org/\n[Updates]\nPublicKey=" + hex + "\n").toUtf8());
  const QByteArray name = QFile::encodeName(conf);
  if (::geteuid() == 0) {
    // root's own file, writable by no one else: trusted.
    ::chmod(name.constData(), 0644);
    EXPECT_EQ(configuredPublicKey(conf), testKey().publicKey);
    ::chmod(name.constData(), 0664);
    EXPECT_TRUE(configuredPublicKey(conf).isEmpty());
    ::chmod(name.constData(), 0644);
    // Someone else's file that this (root) user can still write: not trusted.
    ASSERT_EQ(::chown(name.constData(), 65534, 65534), 0);
    EXPECT_TRUE(configuredPublicKey(conf).isEmpty());
  } else {
    // The user's own file, even read-only, can be changed back by its owner.
    ::chmod(name.constData(), 0444);
    EXPECT_TRUE(configuredPublicKey(conf).isEmpty());
  }
  // A link is never followed, whoever owns its target.
  const QString link = folder.filePath("linked.conf");
  ASSERT_TRUE(QFile::link("/etc/hostname", link));
  EXPECT_TRUE(configuredPublicKey(link).isEmpty());
  EXPECT_TRUE(configuredPublicKey(folder.filePath("missing.conf")).isEmpty());
}
