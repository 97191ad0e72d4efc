#include "FolderZip.h"

#include <dirent.h>
#include <sys/stat.h>
#include <zlib.h>
#include <minizip/zip.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>

namespace kelpra {

namespace {

constexpr size_t kChunk = 1024;

std::string withSlash(const std::string& folder) {
    if (folder.empty() || folder.back() == '/') return folder;
    return folder + "/";
}

// Linux has no hidden attribute; a name listed in the folder's ".hidden"
// file is hidden, and so is that file. Dot-files are not (_rels/.rels).
std::set<std::string> hiddenNames(const std::string& folder) {
    std::set<std::string> names;
    std::ifstream in(folder + ".hidden");
    if (!in) return names;
    names.insert(".hidden");
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) names.insert(line);
    }
    return names;
}

}  // namespace

CFolderZip::CFolderZip(const std::string& zipPath) {
    handle_ = zipOpen64(zipPath.c_str(), APPEND_STATUS_CREATE);
}

CFolderZip::~CFolderZip() {
    if (handle_) zipClose(static_cast<zipFile>(handle_), nullptr);
}

void CFolderZip::addDir(const std::string& folder) {
    baseFolder_ = withSlash(folder);
    walk(folder);
}

void CFolderZip::walk(const std::string& folder) {
    const std::string dir = withSlash(folder);
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    const std::set<std::string> hidden = hiddenNames(dir);
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = dir + name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            walk(path);  // hidden folders are still walked
        } else if (S_ISREG(st.st_mode) && !hidden.count(name)) {
            addFile(path);
        }
    }
    closedir(d);
}

int CFolderZip::addFile(const std::string& path) {
    if (!handle_) return -1;
    const std::string entryName = path.substr(baseFolder_.size());
    zip_fileinfo info;
    std::memset(&info, 0, sizeof info);  // no time stamp: DOS date 0x0020, time 0
    zipFile zf = static_cast<zipFile>(handle_);
    if (zipOpenNewFileInZip3(zf, entryName.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                             Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                             Z_DEFAULT_STRATEGY, nullptr, 0) != ZIP_OK)
        return -1;
    // A file that cannot be read becomes an empty entry.
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[kChunk];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
            if (zipWriteInFileInZip(zf, buf, static_cast<unsigned>(n)) != ZIP_OK) break;
        }
        std::fclose(f);
    }
    return zipCloseFileInZip(zf) == ZIP_OK ? 0 : -1;
}

int CFolderZip::close() {
    if (!handle_) return 0;
    if (zipClose(static_cast<zipFile>(handle_), nullptr) != ZIP_OK) return -1;
    handle_ = nullptr;
    return 0;
}

}  // namespace kelpra
