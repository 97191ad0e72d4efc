#include "language/XpdfConfig.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <map>

#include "base/AsciiText.h"
#include "job/Paths.h"

namespace lexaro {

namespace {

std::string Join(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// While one configuration is read, its lines resolve against the same few
// folders: what was looked up once is not asked of the file system again.
struct ResolveMemo {
    std::map<std::string, mode_t> modes;  // 0: missing
    std::map<std::string, std::vector<std::string>> entries;
};
thread_local ResolveMemo* tMemo = nullptr;

class ScopedMemo {
public:
    ScopedMemo() : previous_(tMemo) { tMemo = &memo_; }
    ~ScopedMemo() { tMemo = previous_; }
    ScopedMemo(const ScopedMemo&) = delete;
    ScopedMemo& operator=(const ScopedMemo&) = delete;

private:
    ResolveMemo memo_;
    ResolveMemo* previous_;
};

// The type and mode stat gives path (links followed), 0 when it is missing.
mode_t ModeOf(const std::string& path) {
    if (tMemo) {
        const auto found = tMemo->modes.find(path);
        if (found != tMemo->modes.end()) return found->second;
    }
    struct stat st;
    const mode_t mode = stat(path.c_str(), &st) == 0 ? st.st_mode : 0;
    if (tMemo) tMemo->modes[path] = mode;
    return mode;
}

bool Exists(const std::string& path) { return ModeOf(path) != 0; }

std::vector<std::string> EntriesOf(const std::string& folder) {
    if (tMemo) {
        const auto found = tMemo->entries.find(folder);
        if (found != tMemo->entries.end()) return found->second;
    }
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) names.push_back(entry->d_name);
        closedir(dir);
    }
    if (tMemo) tMemo->entries[folder] = names;
    return names;
}

// The entry of folder whose name equals name but for ASCII letter case; the
// first in byte order when several do. Empty when none.
std::string CaseInsensitiveEntry(const std::string& folder, const std::string& name) {
    std::vector<std::string> matches;
    for (const std::string& entry : EntriesOf(folder))
        if (strcasecmp(entry.c_str(), name.c_str()) == 0) matches.push_back(entry);
    if (matches.empty()) return std::string();
    return *std::min_element(matches.begin(), matches.end());
}

// Walks path component by component from the absolute folder base.
std::string ResolveFrom(std::string base, const std::string& path) {
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        const std::string component = path.substr(start, slash - start);
        start = slash + 1;
        if (component.empty() || component == ".") continue;
        if (component == "..") {
            base = FolderOf(base).empty() ? std::string("/") : FolderOf(base);
            continue;
        }
        std::string next = Join(base, component);
        if (!Exists(next)) {
            const std::string match = CaseInsensitiveEntry(base, component);
            if (match.empty()) return std::string();
            next = Join(base, match);
        }
        base = next;
    }
    return base;
}

std::string AbsoluteFolderOf(const std::string& path) {
    std::string folder = FolderOf(path);
    if (!path.empty() && path[0] == '/') return folder;
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return folder;
    return folder.empty() ? std::string(cwd) : Join(cwd, folder);
}

std::string ResolveFile(const std::string& configFolder, const std::string& path) {
    const std::string resolved = ResolveConfigPath(configFolder, path);
    return !resolved.empty() && S_ISREG(ModeOf(resolved)) ? resolved : std::string();
}

std::string ResolveFolder(const std::string& configFolder, const std::string& path) {
    const std::string resolved = ResolveConfigPath(configFolder, path);
    return !resolved.empty() && S_ISDIR(ModeOf(resolved)) ? resolved : std::string();
}

void ApplyCommand(const std::vector<std::string>& f, const std::string& folder, XpdfConfig& config) {
    const std::string& command = f[0];
    if (command == "textEncoding" && f.size() == 2) {
        config.textEncoding = f[1];
    } else if (command == "cidToUnicode" && f.size() == 3) {
        const std::string file = ResolveFile(folder, f[2]);
        if (!file.empty()) config.cidToUnicode.emplace_back(f[1], file);
    } else if (command == "unicodeMap" && f.size() == 3) {
        const std::string file = ResolveFile(folder, f[2]);
        if (!file.empty()) config.unicodeMaps.emplace_back(f[1], file);
    } else if (command == "cMapDir" && f.size() == 3) {
        const std::string dir = ResolveFolder(folder, f[2]);
        if (!dir.empty()) config.cMapDirs.emplace_back(f[1], dir);
    } else if (command == "toUnicodeDir" && f.size() == 2) {
        const std::string dir = ResolveFolder(folder, f[1]);
        if (!dir.empty()) config.toUnicodeDirs.push_back(dir);
    } else if (command == "nameToUnicode" && f.size() == 2) {
        const std::string file = ResolveFile(folder, f[1]);
        if (!file.empty()) config.nameToUnicode.push_back(file);
    }
}

}  // namespace

bool XpdfConfig::operator==(const XpdfConfig& other) const {
    return textEncoding == other.textEncoding && cidToUnicode == other.cidToUnicode &&
           unicodeMaps == other.unicodeMaps && cMapDirs == other.cMapDirs &&
           toUnicodeDirs == other.toUnicodeDirs && nameToUnicode == other.nameToUnicode;
}

std::vector<std::string> ConfigLineFields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && IsAsciiSpace(line[i])) ++i;
        if (i >= line.size()) break;
        std::string field;
        if (line[i] == '"') {
            const std::size_t close = line.find('"', i + 1);
            const std::size_t end = close == std::string::npos ? line.size() : close;
            field = line.substr(i + 1, end - i - 1);
            i = close == std::string::npos ? line.size() : close + 1;
        } else {
            const std::size_t start = i;
            while (i < line.size() && !IsAsciiSpace(line[i])) ++i;
            field = line.substr(start, i - start);
        }
        fields.push_back(field);
    }
    if (!fields.empty() && !fields[0].empty() && fields[0][0] == '#') fields.clear();
    return fields;
}

std::string ResolveConfigPath(const std::string& configFolder, const std::string& path) {
    if (path.empty()) return std::string();
    if (path[0] == '/') return ResolveFrom("/", path);
    const std::string folder = WithoutSlash(configFolder);
    const std::string parent = FolderOf(folder).empty() ? folder : FolderOf(folder);
    for (const std::string& base : {folder, parent}) {
        const std::string resolved = ResolveFrom(base, path);
        if (!resolved.empty()) return resolved;
    }
    return std::string();
}

XpdfConfig ParseXpdfConfig(const std::string& text, const std::string& configFolder) {
    const ScopedMemo memo;
    XpdfConfig config;
    std::string line;
    for (std::size_t pos = 0; NextLine(text, pos, line);) {
        const std::vector<std::string> fields = ConfigLineFields(line);
        if (!fields.empty()) ApplyCommand(fields, configFolder, config);
    }
    return config;
}

XpdfConfig ReadXpdfConfig(const std::string& path) {
    std::string text;
    if (!ReadWholeFile(path, text)) return XpdfConfig();
    return ParseXpdfConfig(text, AbsoluteFolderOf(path));
}

}  // namespace lexaro
