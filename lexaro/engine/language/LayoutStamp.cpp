#include "language/LayoutStamp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <utility>

#include "base/AsciiText.h"
#include "job/Paths.h"

namespace lexaro {

const char kStampName[] = ".verified";

namespace {

const char kHeader[] = "lexaro layout stamp 1";
constexpr std::size_t kMaxStampBytes = 1 << 16;

struct FolderState {
    std::uint64_t dev = 0, ino = 0;
    std::int64_t sec = 0, nsec = 0;  // ctime

    bool operator==(const FolderState& o) const {
        return dev == o.dev && ino == o.ino && sec == o.sec && nsec == o.nsec;
    }
    bool changedBefore(std::int64_t s, std::int64_t ns) const { return sec < s || (sec == s && nsec < ns); }
};

// A real folder (not a link) and its state.
bool StateOf(const std::string& path, FolderState& state) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    state.dev = st.st_dev;
    state.ino = st.st_ino;
    state.sec = st.st_ctim.tv_sec;
    state.nsec = st.st_ctim.tv_nsec;
    return true;
}

std::string ReadStamp(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::string();
    std::string text;
    ReadAllFrom(fd, text, kMaxStampBytes);  // anything unread is no stamp
    close(fd);
    return text;
}

std::string StateLine(const FolderState& s, const std::string& name) {
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, "%" PRIu64 " %" PRIu64 " %" PRId64 " %" PRId64 " ", s.dev, s.ino, s.sec,
                  s.nsec);
    return numbers + name + "\n";
}

}  // namespace

bool LayoutStampHolds(const std::string& folder, const std::vector<DataLink>& layout) {
    const std::string base = WithSlash(folder);
    const std::string text = ReadStamp(base + kStampName);
    std::size_t pos = 0;
    std::string line;
    if (!NextLine(text, pos, line) || line != kHeader) return false;
    std::int64_t sinceSec = 0, sinceNsec = 0;
    if (!NextLine(text, pos, line) || std::sscanf(line.c_str(), "since %" SCNd64 " %" SCNd64, &sinceSec, &sinceNsec) != 2)
        return false;
    for (const std::string& name : LayoutFolders(layout)) {
        FolderState recorded, now;
        if (!NextLine(text, pos, line) ||
            std::sscanf(line.c_str(), "%" SCNu64 " %" SCNu64 " %" SCNd64 " %" SCNd64, &recorded.dev, &recorded.ino,
                        &recorded.sec, &recorded.nsec) != 4 ||
            line + "\n" != StateLine(recorded, name))
            return false;
        if (!recorded.changedBefore(sinceSec, sinceNsec) || !StateOf(base + name, now) || !(now == recorded))
            return false;
    }
    return NextLine(text, pos, line) && line == "end" && !NextLine(text, pos, line);
}

bool CheckAndStamp(const std::string& folder, const std::vector<DataLink>& layout,
                   const std::function<bool()>& check) {
    const std::string base = WithSlash(folder);
    // The new stamp's file is made first: its ctime is when the check began.
    std::string temporary = base + kStampName + "-" + std::to_string(getpid()) + "-XXXXXX";
    const int fd = mkstemp(&temporary[0]);
    struct stat own;
    bool stamp = fd >= 0 && fstat(fd, &own) == 0;
    std::string text;
    if (stamp) {
        text = std::string(kHeader) + "\nsince " + std::to_string(own.st_ctim.tv_sec) + " " +
               std::to_string(own.st_ctim.tv_nsec) + "\n";
        for (const std::string& name : LayoutFolders(layout)) {
            FolderState state;
            // Changed in the same tick as the start: not told apart from a
            // change during the check, so no stamp this time.
            stamp = StateOf(base + name, state) && state.changedBefore(own.st_ctim.tv_sec, own.st_ctim.tv_nsec);
            if (!stamp) break;
            text += StateLine(state, name);
        }
        text += "end\n";
    }
    const bool holds = check();
    stamp = stamp && holds && WriteAll(fd, text.data(), text.size());
    if (fd >= 0 && close(fd) != 0) stamp = false;
    if (fd >= 0 && !(stamp && rename(temporary.c_str(), (base + kStampName).c_str()) == 0))
        unlink(temporary.c_str());
    return holds;
}

}  // namespace lexaro
