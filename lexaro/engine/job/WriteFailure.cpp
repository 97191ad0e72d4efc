#include "job/WriteFailure.h"

#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>

#include "job/Paths.h"

namespace lexaro {

namespace {

const char* KnownCause(int error) {
    switch (error) {
    case ENOSPC: return "no space left on the output folder's disk";
    case EDQUOT: return "the disk quota of the output folder was reached";
    case EFBIG: return "the file-size limit was reached";
    case EACCES:
    case EPERM: return "permission denied";
    case EROFS: return "the output folder's disk is read-only";
    case EIO: return "an input/output error on the output folder's disk";
    case ENOENT: return "the output folder was removed during the conversion";
    default: return nullptr;
    }
}

bool DiskFull(const std::string& folder) {
    struct statvfs fs;
    return !folder.empty() && statvfs(WithoutSlash(folder).c_str(), &fs) == 0 && fs.f_bavail == 0;
}

}  // namespace

std::string DescribeWriteFailure(int error, const std::string& folder, bool fileSizeLimitSignalled) {
    if (const char* cause = KnownCause(error)) return cause;
    if (DiskFull(folder)) return KnownCause(ENOSPC);
    if (fileSizeLimitSignalled) return KnownCause(EFBIG);
    if (error == 0) return "a write into the output folder failed";
    return std::string("a write into the output folder failed (") + std::strerror(error) + ")";
}

}  // namespace lexaro
