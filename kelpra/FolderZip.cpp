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

constexpr size_t kChunk = 64 * 1024;
// zlib's default level with a shorter match search: its full search costs
// shape-heavy XML (long runs of similar numbers) about twice the time for
// 1-1.5 % smaller output. good, lazy, nice as the default level has them.
constexpr int kLevel = Z_DEFAULT_COMPRESSION;
constexpr int kGoodLength = 8, kMaxLazy = 16, kNiceLength = 128, kMaxChain = 16;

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

FolderZip::FolderZip(const std::string& zipPath) : zipPath_(zipPath) {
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
    std::memset(&info, 0, sizeof info);  // no time stamp: DOS date 0x0020, time 0
    zipFile zf = static_cast<zipFile>(handle_);
    // Raw: the entry's data is deflated here, with the tuning above, and
    // minizip writes it as it comes.
    if (zipOpenNewFileInZip3(zf, entryName.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                             Z_DEFLATED, kLevel, 1, -MAX_WBITS, DEF_MEM_LEVEL,
                             Z_DEFAULT_STRATEGY, nullptr, 0) != ZIP_OK)
        return false;
    uint64_t size = 0;
    unsigned long crc = crc32(0L, Z_NULL, 0);
    const bool copied = copyInto(path, size, crc);
    // The entry is closed even after a failed copy, so minizip's state stays whole.
    const bool closed = zipCloseFileInZipRaw64(zf, size, crc) == ZIP_OK;
    return copied && closed;
}

namespace {

// Deflates what strm holds into the entry; flush as for deflate().
bool deflateInto(zipFile zf, z_stream& strm, int flush) {
    unsigned char out[kChunk];
    int result;
    do {
        strm.next_out = out;
        strm.avail_out = sizeof out;
        result = deflate(&strm, flush);
        if (result == Z_STREAM_ERROR) return false;
        const unsigned produced = static_cast<unsigned>(sizeof out - strm.avail_out);
        if (produced > 0 && zipWriteInFileInZip(zf, out, produced) != ZIP_OK) return false;
    } while (strm.avail_out == 0);
    return flush != Z_FINISH || result == Z_STREAM_END;
}

}  // namespace

bool FolderZip::copyInto(const std::string& path, uint64_t& size, unsigned long& crc) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    zipFile zf = static_cast<zipFile>(handle_);
    z_stream strm;
    std::memset(&strm, 0, sizeof strm);
    if (deflateInit2(&strm, kLevel, Z_DEFLATED, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY) != Z_OK) {
        ::close(fd);
        return false;
    }
    bool ok = deflateTune(&strm, kGoodLength, kMaxLazy, kNiceLength, kMaxChain) == Z_OK;
    unsigned char buf[kChunk];
    while (ok) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        crc = crc32(crc, buf, static_cast<uInt>(n));
        size += static_cast<uint64_t>(n);
        strm.next_in = buf;
        strm.avail_in = static_cast<uInt>(n);
        ok = deflateInto(zf, strm, Z_NO_FLUSH);
    }
    ok = ok && deflateInto(zf, strm, Z_FINISH);
    deflateEnd(&strm);
    ::close(fd);
    return ok;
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
