#include "TestSupport.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

bool waitUntil(const std::function<bool()>& done, int limitMs) {
  QDeadlineTimer deadline(limitMs);
  while (!done()) {
    if (deadline.hasExpired()) return done();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

QByteArray readBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QByteArray();
  return file.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
}

QString sha256Hex(const QByteArray& bytes) {
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString anyDigest() { return QString(64, QLatin1Char('d')); }

QByteArray manifestXml(const QString& version, const QString& setupUrl, const QString& fileUrl,
                       const QString& notes, const QString& digest, const QString& size, const QString& issued) {
  QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<update>\n <release>\n");
  xml += QStringLiteral("  <version>%1</version>\n").arg(version);
  xml += QStringLiteral("  <setup>%1</setup>\n").arg(setupUrl);
  xml += QStringLiteral("  <file>%1</file>\n").arg(fileUrl);
  xml += QStringLiteral("  <notes>%1</notes>\n").arg(notes.toHtmlEscaped());
  if (!digest.isEmpty()) xml += QStringLiteral("  <sha256>%1</sha256>\n").arg(digest);
  if (!size.isEmpty()) xml += QStringLiteral("  <size>%1</size>\n").arg(size);
  if (!issued.isEmpty()) xml += QStringLiteral("  <issued>%1</issued>\n").arg(issued);
  xml += QStringLiteral(" </release>\n</update>\n");
  return xml.toUtf8();
}

QStringList folderEntries(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}
