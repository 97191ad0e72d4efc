#include "kelpra.h"

#include <memory>

#include "FolderZip.h"

namespace {
// Process-wide and unguarded: one caller at a time creates, fills and closes it.
std::unique_ptr<kelpra::CFolderZip> g_zip;
}

extern "C" int CreateZip_kr(const char* zipPath) {
    g_zip.reset();
    if (!zipPath) return -1;
    g_zip = std::make_unique<kelpra::CFolderZip>(zipPath);
    return g_zip->isOpen() ? 0 : -1;
}

extern "C" int AddDir_kr(const char* folder) {
    if (g_zip && folder) g_zip->addDir(folder);
    return 0;
}

extern "C" int CloseZip_kr(void) {
    if (!g_zip) return 0;
    const int result = g_zip->close();
    g_zip.reset();
    return result;
}
