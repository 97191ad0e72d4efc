// vantrel-sign: the release publisher's side of signed manifests.
//   vantrel-sign keygen <private-key.pem>   makes a key pair, prints the public key
//   vantrel-sign pubkey <private-key.pem>   prints the public key again
//   vantrel-sign sign <private-key.pem> <App_Update.xml>   writes App_Update.xml.sig
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <fcntl.h>
#include <unistd.h>

#include "PrivateFiles.h"
#include "ReleaseSigning.h"

using namespace vantrel;

namespace {

int usage() {
  QTextStream(stderr) << "usage: vantrel-sign keygen <private-key.pem>\n"
                         "       vantrel-sign pubkey <private-key.pem>\n"
                         "       vantrel-sign sign <private-key.pem> <manifest>\n";
  return 2;
}

int fail(const QString& what) {
  QTextStream(stderr) << "vantrel-sign: " << what << '\n';
  return 1;
}

bool readFile(const QString& path, QByteArray* bytes) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  *bytes = file.readAll();
  return true;
}

int keygen(const QString& keyPath) {
  QByteArray privatePem, publicKey;
  if (!makeKeyPair(&privatePem, &publicKey)) return fail(QStringLiteral("cannot make a key pair"));
  // Readable by its owner only, and never over an existing file.
  const int fd = createExclusive(keyPath, 0600);
  if (fd < 0) return fail(QStringLiteral("%1 exists or cannot be created").arg(keyPath));
  const bool written = writeAll(fd, privatePem.constData(), privatePem.size());
  ::close(fd);
  if (!written) return fail(QStringLiteral("cannot write %1").arg(keyPath));
  QTextStream(stdout) << publicKey.toHex() << '\n';
  return 0;
}

int pubkey(const QString& keyPath) {
  QByteArray privatePem;
  if (!readFile(keyPath, &privatePem)) return fail(QStringLiteral("cannot read %1").arg(keyPath));
  const QByteArray publicKey = publicKeyOf(privatePem);
  if (publicKey.isEmpty()) return fail(QStringLiteral("%1 is not an Ed25519 private key").arg(keyPath));
  QTextStream(stdout) << publicKey.toHex() << '\n';
  return 0;
}

int sign(const QString& keyPath, const QString& manifestPath) {
  QByteArray privatePem, manifest;
  if (!readFile(keyPath, &privatePem)) return fail(QStringLiteral("cannot read %1").arg(keyPath));
  if (!readFile(manifestPath, &manifest)) return fail(QStringLiteral("cannot read %1").arg(manifestPath));
  const QByteArray signature = signMessage(privatePem, manifest);
  if (signature.isEmpty()) return fail(QStringLiteral("%1 is not an Ed25519 private key").arg(keyPath));
  if (!replaceFileContents(manifestPath + QStringLiteral(".sig"), signature, 0644))
    return fail(QStringLiteral("cannot write %1.sig").arg(manifestPath));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.size() == 2 && args[0] == QLatin1String("keygen")) return keygen(args[1]);
  if (args.size() == 2 && args[0] == QLatin1String("pubkey")) return pubkey(args[1]);
  if (args.size() == 3 && args[0] == QLatin1String("sign")) return sign(args[1], args[2]);
  return usage();
}
