#include "UpdateMessages.h"

#include "CheckOutcome.h"

namespace vantrel {

QString newestVersionMessage() { return QStringLiteral("You have the newest version."); }

QString unreachableMessage(const QString& reason) {
  return QStringLiteral("Could not reach the update server (%1).")
      .arg(reason.isEmpty() ? QStringLiteral("no answer") : reason);
}

QString refusedMessage() { return QStringLiteral("The update was refused: its signature/digest does not match."); }

QString replayedMessage() {
  return QStringLiteral("The update was refused: it is older than update information already received.");
}

QString unrecordedMessage(const QString& reason) {
  return QStringLiteral(
             "The update was refused: the newest update information received could not be recorded (%1), "
             "so an older release could not be told apart from it.")
      .arg(reason.isEmpty() ? QStringLiteral("no reason given") : reason);
}

QString tooLargeMessage() {
  return QStringLiteral("The update was refused: the download is larger than the release announces.");
}

QString systemWideMessage() {
  return QStringLiteral("Lexaro is installed system-wide; update it with your package manager.");
}

QString unreadableManifestMessage() { return QStringLiteral("The update information on the server could not be read."); }

QString noKeyMessage() {
  return QStringLiteral("Updates cannot be checked: this copy of Lexaro has no release key configured.");
}

QString noVersionMessage() { return QStringLiteral("The running version of Lexaro is not known."); }

QString savedFailedMessage(const QString& reason) {
  return QStringLiteral("The update could not be saved (%1).").arg(reason);
}

QString newProgramFailedMessage(const QString& reason) {
  return QStringLiteral("The new version could not be started (%1); the previous version was kept.").arg(reason);
}

QString busyMessage() {
  return QStringLiteral("Lexaro is still converting. Let it finish or close it, then press Install again.");
}

QString installerSavedMessage(const QString& path) {
  return QStringLiteral("The installer could not be started. It was saved to %1.").arg(path);
}

QString checkOutcomeMessage(int outcome, const QString& reason) {
  switch (outcome) {
    case CHECK_NO_CONNECTION: return unreachableMessage(reason);
    case CHECK_BAD_MANIFEST: return unreadableManifestMessage();
    case CHECK_NO_VERSION: return noVersionMessage();
    case CHECK_UP_TO_DATE: return newestVersionMessage();
    case CHECK_REFUSED: return refusedMessage();
    case CHECK_REPLAYED: return replayedMessage();
    case CHECK_SYSTEM_WIDE: return systemWideMessage();
    case CHECK_NO_KEY: return noKeyMessage();
    case CHECK_UNRECORDED: return unrecordedMessage(reason);
    default: return QString();
  }
}

}  // namespace vantrel
