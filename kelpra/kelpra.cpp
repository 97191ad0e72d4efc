#include "kelpra.h"

#include <memory>

#include "FolderZip.h"

namespace {
// The entry points carry no handle: each calling thread has its own open
// archive, so two threads can write two zips at once.
thread_local std::unique_ptr<kelpra::FolderZip> t_zip;

int closeCurrent() {
    if (!t_zip) return 0;
    const int result = t_zip->close();
    t_zip.reset();
    return result;
}
}  // namespace

extern "C" int CreateZip_kr(const char* zipPath) {
    closeCurrent();
    if (!zipPath) return -1;
    auto zip = std::make_unique<kelpra::FolderZip>(zipPath);
    if (!zip->isOpen()) return -1;
    t_zip = std::move(zip);
    return 0;
}

extern "C" int AddDir_kr(const char* folder) {
    if (!t_zip || !folder) return -1;
    return t_zip->addDir(folder);
}

extern "C" int CloseZip_kr(void) { return closeCurrent(); }
