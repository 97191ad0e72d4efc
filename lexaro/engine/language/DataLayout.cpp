#include "language/DataLayout.h"

#include <sys/stat.h>
#include <unistd.h>

#include "job/Paths.h"

namespace lexaro {

namespace {

const char* const kSubfolders[] = {"cidToUnicode/", "unicodeMap/", "nameToUnicode/", "cMap/"};

}  // namespace

LayoutBuild BuildLayoutFolder(const std::string& folder, const std::vector<DataLink>& layout) {
    const std::string base = WithSlash(folder);
    for (const char* sub : kSubfolders)
        if (!MakeDirs(base + sub)) return LayoutBuild::Failed;
    bool complete = true;
    std::string madeFolder;  // the links come grouped by folder
    for (const DataLink& link : layout) {
        const std::string path = base + link.first;
        const std::string linkFolder = FolderOf(path);
        if (linkFolder != madeFolder && MakeDirs(linkFolder)) madeFolder = linkFolder;
        if (symlink(link.second.c_str(), path.c_str()) != 0) complete = false;
    }
    return complete ? LayoutBuild::Complete : LayoutBuild::Partial;
}

std::set<std::string> LayoutFolders(const std::vector<DataLink>& layout) {
    std::set<std::string> folders;
    for (const char* sub : kSubfolders) folders.insert(WithoutSlash(sub));
    for (const DataLink& link : layout) {
        const std::size_t slash = link.first.rfind('/');
        if (slash != std::string::npos && slash > 0) folders.insert(link.first.substr(0, slash));
    }
    return folders;
}

bool LayoutFolderMatches(const std::string& folder, const std::vector<DataLink>& layout) {
    const std::string base = WithSlash(folder);
    for (const char* sub : kSubfolders)
        if (!IsDirectory(base + sub)) return false;
    std::string target;
    for (const DataLink& link : layout) {
        target.resize(link.second.size() + 1);  // one more: a longer target shows as a full buffer
        const ssize_t n = readlink((base + link.first).c_str(), &target[0], target.size());
        if (n < 0 || static_cast<std::size_t>(n) != link.second.size() ||
            target.compare(0, link.second.size(), link.second) != 0)
            return false;
    }
    return true;
}

}  // namespace lexaro
