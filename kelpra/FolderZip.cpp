#include "FolderZip.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>
#include <minizip/zip.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>

namespace kelpra {

namespace {

// The level minizip's header flags describe: "normal". The data itself is
// deflated by EntryDeflater.
constexpr int kLevel = Z_DEFAULT_COMPRESSION;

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

// The archive is only reported written once it is on the disk.
bool syncFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

}  // namespace

namespace {

// The DOS date of a zip entry starts in 1980; a clock before it (or a local
// time that cannot be had) gives 1980-01-01 00:00.
std::tm EntryTime(std::time_t now) {
    std::tm local{};
    if (!localtime_r(&now, &local) || local.tm_year < 80) {
        local = std::tm{};
        local.tm_year = 80;
        local.tm_mday = 1;
    }
    return local;
}

}  // namespace

FolderZip::FolderZip(const std::string& zipPath) : zipPath_(zipPath), entryTime_(EntryTime(std::time(nullptr))) {
    handle_ = zipOpen64(zipPath.c_str(), APPEND_STATUS_CREATE);
}

FolderZip::~FolderZip() { close(); }

int FolderZip::addDir(const std::string& folder) {
    if (!handle_) return -1;
    baseFolder_ = withSlash(folder);
    if (!walk(folder)) failed_ = true;
    return failed_ ? -1 : 0;
}

bool FolderZip::walk(const std::string& folder) {
    const std::string dir = withSlash(folder);
    DIR* d = opendir(dir.c_str());
    if (!d) return false;
    const std::set<std::string> hidden = hiddenNames(dir);
    bool ok = true;
    errno = 0;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = dir + name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) {
            ok = false;
        } else if (S_ISDIR(st.st_mode)) {
            ok = walk(path) && ok;  // hidden folders are still walked
        } else if (S_ISREG(st.st_mode) && !hidden.count(name)) {
            ok = addFile(path) && ok;
        }
        if (!ok) break;
        errno = 0;
    }
    if (ok && errno != 0) ok = false;  // readdir failed rather than ended
    closedir(d);
    return ok;
}

bool FolderZip::addFile(const std::string& path) {
    const std::string entryName = path.substr(baseFolder_.size());
    zip_fileinfo info;
    std::memset(&info, 0, sizeof info);
    info.tmz_date.tm_sec = static_cast<unsigned>(entryTime_.tm_sec);
    info.tmz_date.tm_min = static_cast<unsigned>(entryTime_.tm_min);
    info.tmz_date.tm_hour = static_cast<unsigned>(entryTime_.tm_hour);
    info.tmz_date.tm_mday = static_cast<unsigned>(entryTime_.tm_mday);
    info.tmz_date.tm_mon = static_cast<unsigned>(entryTime_.tm_mon);
    info.tmz_date.tm_year = static_cast<unsigned>(entryTime_.tm_year + 1900);
    zipFile zf = static_cast<zipFile>(handle_);
    // Raw: the entry's data is deflated here and minizip writes it as it comes.
    if (zipOpenNewFileInZip3(zf, entryName.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                             Z_DEFLATED, kLevel, 1, -MAX_WBITS, DEF_MEM_LEVEL,
                             Z_DEFAULT_STRATEGY, nullptr, 0) != ZIP_OK)
        return false;
    uint64_t size = 0;
    uint32_t crc = 0;
    const bool copied = copyInto(path, size, crc);
    // The entry is closed even after a failed copy, so minizip's state stays whole.
    const bool closed = zipCloseFileInZipRaw64(zf, size, crc) == ZIP_OK;
    return copied && closed;
}

bool FolderZip::copyInto(const std::string& path, uint64_t& size, uint32_t& crc) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    zipFile zf = static_cast<zipFile>(handle_);
    const bool ok = deflater_.deflate(fd, [zf](const unsigned char* data, std::size_t n) {
        return zipWriteInFileInZip(zf, data, static_cast<unsigned>(n)) == ZIP_OK;
    }, size, crc);
    return ::close(fd) == 0 && ok;
}

int FolderZip::close() {
    if (!handle_) return 0;
    // zipClose frees its state whether or not it succeeds: the handle is
    // gone from here on, so nothing can close it twice.
    void* handle = handle_;
    handle_ = nullptr;
    if (zipClose(static_cast<zipFile>(handle), nullptr) != ZIP_OK) failed_ = true;
    if (!failed_ && !syncFile(zipPath_)) failed_ = true;
    if (failed_) std::remove(zipPath_.c_str());
    return failed_ ? -1 : 0;
}

}  // namespace kelpra
