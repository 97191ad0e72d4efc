#include "text/SharedFontAnswers.h"

#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <set>

#include "base/Fnv1a.h"
#include "job/Paths.h"
#include "job/PrivateFolder.h"
#include "language/CachedDataFolder.h"
#include "text/FontAnswerCache.h"

namespace lexaro {

namespace {

void AddWithParent(const std::string& path, std::set<std::string>& paths) {
    if (path.empty() || path[0] != '/') return;
    paths.insert(WithoutSlash(path));
    const std::string parent = FolderOf(WithoutSlash(path));
    if (!parent.empty()) paths.insert(parent);
}

// Adds every path of the list; the number of paths it held.
int AddAll(FcStrList* list, std::set<std::string>& paths) {
    if (!list) return 0;
    int count = 0;
    for (; const FcChar8* path = FcStrListNext(list); ++count) AddWithParent(reinterpret_cast<const char*>(path), paths);
    FcStrListDone(list);
    return count;
}

// What fontconfig's answers depend on besides the environment: the files
// and folders of its configuration, the font folders, the folder around
// each (where a new file or folder would appear) and the user's own
// configuration places, which fontconfig reads only once they exist.
std::vector<std::string> FontconfigWatchedPaths() {
    std::set<std::string> paths;
    // Without a configuration fontconfig answers nothing worth keeping, and
    // nothing would show when one is mended.
    if (AddAll(FcConfigGetConfigFiles(nullptr), paths) == 0) return std::vector<std::string>();
    AddAll(FcConfigGetConfigDirs(nullptr), paths);
    AddAll(FcConfigGetFontDirs(nullptr), paths);
    // The places the environment names, read only once something is there.
    if (const char* file = std::getenv("FONTCONFIG_FILE")) AddWithParent(file, paths);
    if (const char* folders = std::getenv("FONTCONFIG_PATH")) {
        const std::string list = folders;
        for (std::size_t start = 0, end; start <= list.size(); start = end + 1) {
            end = std::min(list.find(':', start), list.size());
            AddWithParent(list.substr(start, end - start), paths);
        }
    }
    const std::string config = UserFolder("XDG_CONFIG_HOME", ".config/");
    if (!config.empty()) {
        const std::string base = FolderOf(WithoutSlash(config)) + "/fontconfig";
        AddWithParent(base + "/fonts.conf", paths);
        AddWithParent(base + "/conf.d", paths);
    }
    if (const char* home = std::getenv("HOME")) {
        AddWithParent(std::string(home) + "/.fonts.conf", paths);
        AddWithParent(std::string(home) + "/.fonts.conf.d", paths);
        AddWithParent(std::string(home) + "/.fonts", paths);
    }
    return std::vector<std::string>(paths.begin(), paths.end());
}

// Everything besides the watched paths that steers the answers: this
// program (its code asks the questions), fontconfig's version and the
// environment fontconfig reads (configuration places, language).
std::string FontconfigAnswerKey() {
    std::string key = FontAnswerCache::PathState("/proc/self/exe") + '\n' + std::to_string(FcGetVersion()) + '\n';
    const char* const variables[] = {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "FC_LANG",
                                     "LANGUAGE", "LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LANG", "HOME",
                                     "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"};
    for (const char* name : variables) {
        const char* value = std::getenv(name);
        key += std::string(name) + (value ? "=" + std::string(value) : std::string("-")) + '\n';
    }
    // The file keeps a hash, not the environment itself.
    Fnv1a hash;
    hash.add(key);
    return hash.hex();
}

// The program's own file in the user's cache folder, one per installed
// copy (named after the program and a hash of its path), when that folder is
// private; empty otherwise (answers are then kept for this process only).
std::string AnswerFile() {
    const std::string base = UserCacheFolder();
    if (base.empty()) return std::string();
    MakeDirs(FolderOf(WithoutSlash(base)));
    if (!EnsurePrivateFolder(base)) return std::string();
    char exe[4096];
    const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    const std::string path = length > 0 ? std::string(exe, static_cast<std::size_t>(length)) : std::string();
    std::string program = FileNameOf(path.empty() ? std::string(program_invocation_short_name) : path);
    for (char& c : program)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') c = '_';
    Fnv1a hash;
    hash.add(path);
    return base + "font-answers-" + program + "-" + hash.hex().substr(0, 8);
}

}  // namespace

FontAnswerCache& SharedFontAnswers() {
    static FontAnswerCache* answers = [] {
        auto* made = new FontAnswerCache(AnswerFile(), FontconfigAnswerKey(), FontconfigWatchedPaths);
        made->load(std::time(nullptr));
        return made;
    }();
    return *answers;
}

void SaveFontAnswers() { SharedFontAnswers().save(std::time(nullptr)); }

}  // namespace lexaro
