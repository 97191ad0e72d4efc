#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "SignatureCheck.h"
#include "TestSupport.h"

using namespace vantrel;

namespace {

QString runSign(const QStringList& args, int* exitCode) {
  QProcess process;
  process.start(VANTREL_SIGN_PROGRAM, args);
  process.waitForFinished(30000);
  *exitCode = process.exitCode();
  return QString::fromLatin1(process.readAllStandardOutput()).trimmed();
}

}  // namespace

TEST(SignCommand, MakesAKeyPairAndSignsAManifestTheUpdaterAccepts) {
  QTemporaryDir folder;
  const QString key = folder.filePath("release-key.pem");
  int code = -1;
  const QString publicHex = runSign({"keygen", key}, &code);
  ASSERT_EQ(code, 0);
  const QByteArray publicKey = publicKeyFromHex(publicHex);
  ASSERT_EQ(publicKey.size(), 32);
  // The private key is its owner's alone and is never overwritten.
  EXPECT_EQ(QFileInfo(key).permissions() & 0x0777, QFile::ReadUser | QFile::WriteUser);
  const QByteArray pem = readBytes(key);
  runSign({"keygen", key}, &code);
  EXPECT_NE(code, 0);
  EXPECT_EQ(readBytes(key), pem);
  EXPECT_EQ(runSign({"pubkey", key}, &code), publicHex);

  const QString manifest = folder.filePath("App_Update.xml");
  writeBytes(manifest, manifestXml("2.8.0.2", "http://x/s", "http://x/f", "n"));
  runSign({"sign", key, manifest}, &code);
  ASSERT_EQ(code, 0);
  const QByteArray signature = signatureFromFile(readBytes(manifest + ".sig"));
  EXPECT_TRUE(signatureValid(publicKey, readBytes(manifest), signature));
  EXPECT_FALSE(signatureValid(publicKey, readBytes(manifest) + " ", signature));

  runSign({"sign", folder.filePath("missing.pem"), manifest}, &code);
  EXPECT_NE(code, 0);
  runSign({"sign", manifest, manifest}, &code);  // not a key
  EXPECT_NE(code, 0);
  runSign({}, &code);
  EXPECT_EQ(code, 2);
}
