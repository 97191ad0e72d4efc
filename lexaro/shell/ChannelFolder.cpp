#include "ChannelFolder.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "job/Paths.h"
#include "job/PrivateFolder.h"

namespace lexaro {

QString channelFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && IsPrivateFolder(runtime)) return QDir::cleanPath(QFile::decodeName(runtime));
    const std::string cache = UserFolder("XDG_CACHE_HOME", ".cache/");
    if (cache.empty() || !MakeDirs(cache)) return QString();
    const std::string channel = cache + "channel";
    return EnsurePrivateFolder(channel) ? QFile::decodeName(channel.c_str()) : QString();
}

bool isOwnSocket(const QString& path) {
    struct stat st;
    return lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == geteuid();
}

}  // namespace lexaro
