#pragma once

#include <QString>

namespace vantrel {

// The issue number of the newest signed manifest accepted so far, kept in
// <stateRoot>/lexaro/update-issued, so that an older signed manifest replayed
// by someone on the way is refused.
class IssueRecord {
 public:
  explicit IssueRecord(const QString& stateRoot);

  enum class Acceptance {
    Accepted,   // not older than the newest accepted, and remembered
    Older,      // older than the newest accepted: a replay
    NotStored,  // newer, but it could not be remembered
  };

  // 0 when nothing was accepted yet.
  quint64 newestAccepted() const;
  // Older (and nothing stored) for an issue older than the newest accepted;
  // otherwise remembers it when it is newer. An issue that cannot be
  // remembered is NotStored, with the cause in `why`: the check would
  // otherwise be off from then on without anyone knowing.
  Acceptance accept(quint64 issued, QString* why);

 private:
  QString m_folder;
  QString m_path;
};

}  // namespace vantrel
