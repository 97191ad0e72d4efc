#pragma once

#include <QString>

namespace lexaro {

// Where the single-instance lock and socket live: the user's runtime folder
// when it is a folder of the user's own that no one else may enter, else
// <cache>/lexaro/channel, made with mode 0700 and checked for owner and mode
// after it is made. Never a folder shared with other users: whoever could
// create the lock or the socket there first would receive this user's files.
// Empty when no such folder can be had. The updater finds the program's
// socket by the same rule (vantrel/core/ChannelFolder).
QString channelFolder();

// True for a socket at path that this user owns.
bool isOwnSocket(const QString& path);

}  // namespace lexaro
