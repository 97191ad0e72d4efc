#pragma once

#include <QString>

namespace vantrel {

// The texts the updater shows, one per thing that can happen, so that no
// failure reads like another or like success.
QString newestVersionMessage();
QString unreachableMessage(const QString& reason);
QString refusedMessage();
QString replayedMessage();
QString unrecordedMessage(const QString& reason);
QString tooLargeMessage();
QString systemWideMessage();
QString unreadableManifestMessage();
QString noKeyMessage();
QString noVersionMessage();
QString savedFailedMessage(const QString& reason);
QString newProgramFailedMessage(const QString& reason);
QString busyMessage();
QString installerSavedMessage(const QString& path);

// The text for a check that found nothing to install.
QString checkOutcomeMessage(int outcome, const QString& reason);

}  // namespace vantrel
