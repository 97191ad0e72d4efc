#pragma once

#include <QString>

namespace vantrel {

// The issue number of the newest signed manifest accepted so far, kept in
// <stateRoot>/lexaro/update-issued, so that an older signed manifest replayed
// by someone on the way is refused.
class IssueRecord {
 public:
  explicit IssueRecord(const QString& stateRoot);

  // 0 when nothing was accepted yet.
  quint64 newestAccepted() const;
  // False (and nothing stored) for an issue older than the newest accepted;
  // otherwise remembers it when it is newer.
  bool accept(quint64 issued);

 private:
  QString m_folder;
  QString m_path;
};

}  // namespace vantrel
