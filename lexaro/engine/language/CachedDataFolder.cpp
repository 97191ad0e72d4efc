#include "language/CachedDataFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "base/Fnv1a.h"
#include "job/Paths.h"
#include "job/PrivateFolder.h"
#include "language/LayoutStamp.h"

namespace lexaro {

namespace {

// Names of folders still being built (or set aside to be removed):
// ".tmp-<pid>-XXXXXX", so that those of a process that died can be swept.
const char kTemporaryPrefix[] = ".tmp-";

std::string TemporaryName(const std::string& root) {
    std::string pattern = root + kTemporaryPrefix + std::to_string(getpid()) + "-XXXXXX";
    return mkdtemp(&pattern[0]) ? pattern : std::string();
}

// Removes what is at path inside the private root: a folder tree, or a file
// or link itself (never what a link points to).
void RemoveEntry(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return;
    if (S_ISDIR(st.st_mode))
        DeleteTree(path);
    else
        unlink(path.c_str());
}

// Folders left by processes that died while building.
void SweepAbandoned(const std::string& root) {
    DIR* dir = opendir(root.c_str());
    if (!dir) return;
    const std::size_t prefix = sizeof kTemporaryPrefix - 1;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix, kTemporaryPrefix) != 0) continue;
        const long pid = std::strtol(name.c_str() + prefix, nullptr, 10);
        if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) RemoveEntry(root + name);
    }
    closedir(dir);
}

bool HoldsLayout(const std::string& folder, const std::vector<DataLink>& layout) {
    if (!IsPrivateFolder(folder)) return false;
    if (LayoutStampHolds(folder, layout)) return true;
    return CheckAndStamp(folder, layout, [&] { return LayoutFolderMatches(folder, layout); });
}

// Puts the finished folder built under its temporary name in place of
// whatever is at final: nothing, another process's same folder, or a
// damaged one.
bool Install(const std::string& root, const std::string& built, const std::string& final,
             const std::vector<DataLink>& layout) {
    if (rename(built.c_str(), final.c_str()) == 0) return true;
    if (HoldsLayout(final, layout)) {  // another process was first
        DeleteTree(built);
        return true;
    }
    // Swapped in one step where the file system can, so that the name never
    // goes missing for a process reading through it; else set aside first.
    if (renameat2(AT_FDCWD, built.c_str(), AT_FDCWD, final.c_str(), RENAME_EXCHANGE) == 0) {
        RemoveEntry(built);  // now the damaged one
        return true;
    }
    const std::string aside = TemporaryName(root);
    const bool replaced = !aside.empty() && rename(final.c_str(), (aside + "/old").c_str()) == 0 &&
                          rename(built.c_str(), final.c_str()) == 0;
    if (!aside.empty()) RemoveEntry(aside);
    if (!replaced) {
        RemoveEntry(built);
        return HoldsLayout(final, layout);
    }
    return true;
}

}  // namespace

std::string UserCacheFolder() { return UserFolder("XDG_CACHE_HOME", ".cache/"); }

std::string LayoutFolderName(const std::vector<DataLink>& layout) {
    Fnv1a hash;
    hash.add("layout 1");
    for (const DataLink& link : layout) {
        hash.add(link.first);
        hash.add(link.second);
    }
    return hash.hex();
}

std::string CachedDataFolder(const std::string& cacheRoot, const std::vector<DataLink>& layout) {
    if (cacheRoot.empty() || cacheRoot[0] != '/') return std::string();
    const std::string base = WithSlash(cacheRoot);
    MakeDirs(FolderOf(WithoutSlash(base)));  // the cache folder itself, as any program would
    const std::string root = base + "poppler-data/";
    if (!EnsurePrivateFolder(base) || !EnsurePrivateFolder(root)) return std::string();
    const std::string final = root + LayoutFolderName(layout);
    if (HoldsLayout(final, layout)) return final + "/";

    SweepAbandoned(root);
    const std::string built = TemporaryName(root);
    if (built.empty()) return std::string();
    // A folder short of a link is not shared: it would stay short for good.
    if (BuildLayoutFolder(built, layout) != LayoutBuild::Complete) {
        DeleteTree(built);
        return std::string();
    }
    return Install(root, built, final, layout) ? final + "/" : std::string();
}

}  // namespace lexaro
