#include "job/PrivateFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "job/Paths.h"

namespace lexaro {

bool IsPrivateFolder(const std::string& path) {
    struct stat st;
    return lstat(WithoutSlash(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 077) == 0;
}

bool EnsurePrivateFolder(const std::string& path) {
    if (mkdir(WithoutSlash(path).c_str(), 0700) != 0 && errno != EEXIST) return false;
    return IsPrivateFolder(path);
}

}  // namespace lexaro
