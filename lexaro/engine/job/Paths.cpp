#include "job/Paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace lexaro {

std::string AppFolder() {
    char buf[PATH_MAX];
    if (!realpath("/proc/self/exe", buf)) return "./";
    return WithSlash(FolderOf(buf));
}

std::string UserFolder(const char* xdgVariable, const char* homeFallback) {
    const char* base = std::getenv(xdgVariable);
    if (base && base[0] == '/') return WithSlash(base) + "lexaro/";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return WithSlash(home) + homeFallback + "lexaro/";
    return std::string();
}

std::string WithSlash(const std::string& folder) {
    if (!folder.empty() && folder.back() == '/') return folder;
    return folder + "/";
}

std::string WithoutSlash(const std::string& folder) {
    if (folder.size() > 1 && folder.back() == '/') return folder.substr(0, folder.size() - 1);
    return folder;
}

std::string FileNameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
    const std::string name = FileNameOf(path);
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

bool FileExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

bool ReadAllFrom(int fd, std::string& bytes, std::size_t maxBytes) {
    bytes.clear();
    char buffer[1 << 14];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) return true;
        if (n < 0 || bytes.size() + static_cast<std::size_t>(n) > maxBytes) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    bytes.clear();
    return false;
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ReadAllFrom(fd, bytes);
    close(fd);
    return ok;
}

bool WriteAll(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool IsDirectory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeDirs(const std::string& folder) {
    if (folder.empty()) return false;
    std::string path = WithoutSlash(folder);
    if (IsDirectory(path)) return true;
    const std::string parent = FolderOf(path);
    if (!parent.empty() && parent != path && !MakeDirs(parent)) return false;
    return mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && IsDirectory(path));
}

bool DeleteTree(const std::string& folder) {
    if (folder.empty()) return false;
    const std::string dir = WithoutSlash(folder);
    DIR* d = opendir(dir.c_str());
    if (!d) return false;
    // The entry's type as readdir gives it (as lstat would: a link is a
    // link), asked of the file system only where readdir does not know it.
    std::vector<std::pair<std::string, unsigned char>> entries;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") entries.emplace_back(dir + "/" + name, e->d_type);
    }
    closedir(d);
    for (const auto& entry : entries) {
        const std::string& path = entry.first;
        bool isDir = entry.second == DT_DIR;
        if (entry.second == DT_UNKNOWN) {
            struct stat st;
            if (lstat(path.c_str(), &st) != 0) return false;
            isDir = S_ISDIR(st.st_mode);
        }
        const bool ok = isDir ? DeleteTree(path) : unlink(path.c_str()) == 0;
        if (!ok) return false;
    }
    return rmdir(dir.c_str()) == 0;
}

bool CopyFileReplacing(const std::string& from, const std::string& to) {
    FILE* in = std::fopen(from.c_str(), "rb");
    if (!in) return false;
    const std::string temp = to + ".part";
    FILE* out = std::fopen(temp.c_str(), "wb");
    if (!out) {
        std::fclose(in);
        return false;
    }
    char buf[1 << 16];
    size_t n;
    bool ok = true;
    while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) {
        if (std::fwrite(buf, 1, n, out) != n) {
            ok = false;
            break;
        }
    }
    ok = ok && !std::ferror(in);
    std::fclose(in);
    ok = (std::fflush(out) == 0) && ok;
    ok = (fsync(fileno(out)) == 0) && ok;
    ok = (std::fclose(out) == 0) && ok;
    if (ok) ok = std::rename(temp.c_str(), to.c_str()) == 0;
    if (!ok) std::remove(temp.c_str());
    return ok;
}

bool LinkFileReplacing(const std::string& from, const std::string& to) {
    if (unlink(to.c_str()) != 0 && errno != ENOENT) return false;
    if (link(from.c_str(), to.c_str()) == 0) return true;
    if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK && errno != EXDEV) return false;
    FILE* in = std::fopen(from.c_str(), "rb");
    if (!in) return false;
    FILE* out = std::fopen(to.c_str(), "wb");
    bool ok = out != nullptr;
    char buf[1 << 16];
    size_t n;
    while (ok && (n = std::fread(buf, 1, sizeof buf, in)) > 0) ok = std::fwrite(buf, 1, n, out) == n;
    ok = ok && !std::ferror(in);
    std::fclose(in);
    if (out) ok = (std::fclose(out) == 0) && ok;
    if (!ok) unlink(to.c_str());
    return ok;
}

}  // namespace lexaro
