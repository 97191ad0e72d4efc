#pragma once

#include <QString>

namespace vantrel {

// Where the single-instance locks and sockets live, the updater's own and the
// program's: the user's runtime folder when it is a folder of the user's own
// that no one else may enter, else <cache>/lexaro/channel, made with mode
// 0700 and checked for owner and mode. Never a folder shared with other
// users. Empty when no such folder can be had. The program uses the same rule
// (lexaro/shell/ChannelFolder), so both find each other.
QString channelFolder();

// True for a socket at `path` that this user owns.
bool isOwnSocket(const QString& path);

}  // namespace vantrel
