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

IssueRecord::Acceptance IssueRecord::accept(quint64 issued, QString* why) {
  const quint64 newest = newestAccepted();
  if (issued < newest) return Acceptance::Older;
  if (issued == newest) return Acceptance::Accepted;
  if (!QDir().mkpath(QFileInfo(m_folder).absolutePath())) {
    *why = QStringLiteral("cannot make %1").arg(QFileInfo(m_folder).absolutePath());
    return Acceptance::NotStored;
  }
  if (!ensureOwnFolder(m_folder, why)) return Acceptance::NotStored;
  if (!replaceFileContents(m_path, QByteArray::number(issued) + '\n') || newestAccepted() != issued) {
    *why = QStringLiteral("cannot write %1").arg(m_path);
    return Acceptance::NotStored;
  }
  return Acceptance::Accepted;
}

}  // namespace vantrel
