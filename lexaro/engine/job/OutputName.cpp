#include "job/OutputName.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "job/Paths.h"

namespace lexaro {

namespace {

constexpr int kMaxAttempts = 10000;
constexpr char kExtension[] = ".docx";

bool IsContinuationByte(unsigned char c) { return (c & 0xC0) == 0x80; }

enum class Claim { Placed, Taken, Failed, Unsupported };

Claim ByLink(const std::string& from, const std::string& to) {
    if (link(from.c_str(), to.c_str()) == 0) return Claim::Placed;
    if (errno == EEXIST) return Claim::Taken;
    // File systems without hard links (FAT, some network shares).
    if (errno == EPERM || errno == EOPNOTSUPP || errno == EMLINK || errno == ENOSYS) return Claim::Unsupported;
    return Claim::Failed;
}

Claim ByRename(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return Claim::Placed;
    if (errno == EEXIST) return Claim::Taken;
    if (errno == EINVAL || errno == ENOSYS) return Claim::Unsupported;
    return Claim::Failed;
}

// Last resort: the name is claimed by creating it exclusively; only then is
// the finished file renamed over our own empty placeholder.
Claim ByPlaceholder(const std::string& from, const std::string& to) {
    const int fd = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return errno == EEXIST ? Claim::Taken : Claim::Failed;
    close(fd);
    if (rename(from.c_str(), to.c_str()) == 0) return Claim::Placed;
    const int saved = errno;
    unlink(to.c_str());
    errno = saved;
    return Claim::Failed;
}

Claim ClaimName(const std::string& from, const std::string& to) {
    Claim claim = ByLink(from, to);
    if (claim == Claim::Placed) unlink(from.c_str());
    if (claim != Claim::Unsupported) return claim;
    claim = ByRename(from, to);
    if (claim != Claim::Unsupported) return claim;
    return ByPlaceholder(from, to);
}

void SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

std::string FitBaseName(const std::string& base, std::size_t maxBytes) {
    if (base.empty()) return "document";
    if (base.size() <= maxBytes) return base;
    std::size_t end = maxBytes;
    while (end > 0 && IsContinuationByte(static_cast<unsigned char>(base[end]))) --end;
    return end == 0 ? std::string("document").substr(0, maxBytes) : base.substr(0, end);
}

std::string OutputFileName(const std::string& base, const std::string& suffix, int attempt) {
    std::string tail = suffix;
    if (attempt >= 2) tail += " (" + std::to_string(attempt) + ")";
    tail += kExtension;
    const std::size_t room = tail.size() < kMaxFileNameBytes ? kMaxFileNameBytes - tail.size() : 0;
    return FitBaseName(base, room) + tail;
}

std::string PartialNameNote(const std::vector<int>& pages, std::size_t done, int pageCount) {
    done = std::min(done, pages.size());
    if (done == 0) return std::string();
    bool inOrder = true;
    for (std::size_t i = 1; i < done; ++i)
        if (pages[i] != pages[i - 1] + 1) inOrder = false;
    const std::string of = " of " + std::to_string(pageCount) + ")";
    if (done == 1) return " (page " + std::to_string(pages[0]) + of;
    if (inOrder) return " (pages " + std::to_string(pages[0]) + "-" + std::to_string(pages[done - 1]) + of;
    return " (" + std::to_string(done) + " of " + std::to_string(pages.size()) + " selected pages)";
}

std::string PlaceExclusively(const std::string& tempPath, const std::string& folder, const std::string& base,
                             const std::string& suffix) {
    const std::string dir = WithSlash(folder);
    for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
        const std::string target = dir + OutputFileName(base, suffix, attempt);
        switch (ClaimName(tempPath, target)) {
        case Claim::Placed: SyncFolder(WithoutSlash(folder)); return target;
        case Claim::Taken: continue;
        default: return std::string();
        }
    }
    errno = EEXIST;
    return std::string();
}

}  // namespace lexaro
