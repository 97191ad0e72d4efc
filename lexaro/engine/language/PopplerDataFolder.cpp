#include "language/PopplerDataFolder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include "job/Paths.h"
#include "language/CachedDataFolder.h"

namespace lexaro {

namespace {

// Names become file names inside the folder: nothing that could step out of
// it or hide as a dot-file.
bool IsPlainName(const std::string& name) {
    return !name.empty() && name[0] != '.' && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

std::vector<std::string> RegularFilesIn(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (!IsPlainName(name)) continue;
        // readdir's type settles plain files and folders; a link or an
        // unknown type is followed, as stat does.
        bool regular = entry->d_type == DT_REG;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat st;
            regular = stat((folder + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
        }
        if (regular) names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// Later entries for one name replace earlier ones, as Xpdf does.
void AddNamedFiles(const std::vector<std::pair<std::string, std::string>>& entries, const std::string& subfolder,
                   std::vector<PopplerDataFolder::Link>& layout) {
    std::map<std::string, std::string> last;
    for (const auto& entry : entries)
        if (IsPlainName(entry.first)) last[entry.first] = entry.second;
    for (const auto& entry : last) layout.emplace_back(subfolder + entry.first, entry.second);
}

// A collection's CMap folders are searched in the order named, so the first
// folder holding a CMap name provides it.
void AddCMapFolder(const std::string& linkFolder, const std::string& source, std::set<std::string>& taken,
                   std::vector<PopplerDataFolder::Link>& layout) {
    for (const std::string& name : RegularFilesIn(source))
        if (taken.insert(linkFolder + name).second) layout.emplace_back(linkFolder + name, source + "/" + name);
}

}  // namespace

std::vector<PopplerDataFolder::Link> PopplerDataFolder::layoutOf(const XpdfConfig& config) {
    std::vector<Link> layout;
    AddNamedFiles(config.cidToUnicode, "cidToUnicode/", layout);
    AddNamedFiles(config.unicodeMaps, "unicodeMap/", layout);
    for (std::size_t i = 0; i < config.nameToUnicode.size(); ++i)
        layout.emplace_back("nameToUnicode/" + std::to_string(i + 1), config.nameToUnicode[i]);

    std::set<std::string> taken;
    std::set<std::string> cMapSources;
    for (const auto& entry : config.cMapDirs) {
        if (!IsPlainName(entry.first)) continue;
        AddCMapFolder("cMap/" + entry.first + "/", entry.second, taken, layout);
        cMapSources.insert(entry.second);
    }
    // Poppler searches every cMap/ subfolder for ToUnicode CMaps; a folder
    // named only by toUnicodeDir gets one of its own.
    int extra = 0;
    for (const std::string& dir : config.toUnicodeDirs)
        if (cMapSources.insert(dir).second)
            AddCMapFolder("cMap/toUnicode-" + std::to_string(++extra) + "/", dir, taken, layout);
    return layout;
}

PopplerDataFolder::~PopplerDataFolder() { remove(); }

void PopplerDataFolder::remove() {
    // A forked child that exits must not take its parent's folder along.
    if (!root_.empty() && owner_ == getpid()) DeleteTree(root_);
    root_.clear();
    current_.clear();
    currentLayout_.clear();
    previous_.clear();
}

bool PopplerDataFolder::ensureRoot() {
    if (!root_.empty() && IsDirectory(root_)) return true;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = WithSlash(tmp && tmp[0] == '/' ? tmp : "/tmp") + "lexaro-poppler-data-XXXXXX";
    if (!mkdtemp(&pattern[0])) return false;
    root_ = WithSlash(pattern);
    owner_ = getpid();
    current_.clear();
    return true;
}

std::string PopplerDataFolder::buildTemporary(const std::vector<Link>& layout) {
    if (!ensureRoot()) return std::string();
    const std::string folder = root_ + std::to_string(++serial_) + "/";
    if (!MakeDirs(folder)) return std::string();
    // A link that cannot be made only loses that file.
    if (BuildLayoutFolder(folder, layout) == LayoutBuild::Failed) {
        DeleteTree(folder);
        return std::string();
    }
    return folder;
}

std::string PopplerDataFolder::prepare(const XpdfConfig& config) {
    std::vector<Link> layout = layoutOf(config);
    if (!current_.empty() && layout == currentLayout_ && IsDirectory(current_)) return current_;
    std::string folder = CachedDataFolder(cacheRoot_, layout);
    const bool shared = !folder.empty();
    if (!shared) folder = buildTemporary(layout);
    if (folder.empty()) return std::string();
    if (!current_.empty() && !currentShared_) previous_.push_back(current_);
    current_ = folder;
    currentShared_ = shared;
    currentLayout_ = std::move(layout);
    return current_;
}

void PopplerDataFolder::discardPrevious() {
    for (const std::string& folder : previous_) DeleteTree(folder);
    previous_.clear();
}

PopplerDataFolder& ProcessPopplerDataFolder() {
    static PopplerDataFolder folder(UserCacheFolder());
    return folder;
}

}  // namespace lexaro
