#include "IssueRecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "PrivateFiles.h"

namespace vantrel {

IssueRecord::IssueRecord(const QString& stateRoot)
    : m_folder(QDir(stateRoot).filePath(QStringLiteral("lexaro"))),
      m_path(QDir(m_folder).filePath(QStringLiteral("update-issued"))) {}

quint64 IssueRecord::newestAccepted() const {
  QFile file(m_path);
  if (!file.open(QIODevice::ReadOnly)) return 0;
  bool ok = false;
  const quint64 value = file.read(64).trimmed().toULongLong(&ok);
  return ok ? value : 0;
}

bool IssueRecord::accept(quint64 issued) {
  const quint64 newest = newestAccepted();
  if (issued < newest) return false;
  if (issued == newest) return true;
  QString error;
  QDir().mkpath(QFileInfo(m_folder).absolutePath());
  // Not being able to remember only weakens the next check; this one stands.
  if (ensureOwnFolder(m_folder, &error)) replaceFileContents(m_path, QByteArray::number(issued) + '\n');
  return true;
}

}  // namespace vantrel
