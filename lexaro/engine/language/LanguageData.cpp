#include "language/LanguageData.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "job/Paths.h"
#include "job/PrivateFolder.h"
#include "language/CachedDataFolder.h"

namespace lexaro {

namespace {

const char kConfigName[] = "CMAP/cmapfile";

// A name beside the target, unique across threads and processes, so that a
// file appears under its own name only complete.
std::string TemporaryNameFor(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    return FolderOf(path) + "/." + FileNameOf(path) + "." + std::to_string(getpid()) + "-" +
           std::to_string(counter++) + ".part";
}

// Either probe present means the set was written before (perhaps only in
// part); it is then left as it is.
bool HasLanguageSet(const std::string& folder) {
    return FileExists(folder + LanguageFiles[0].name) || FileExists(folder + kConfigName);
}

// Two processes starting at once in the same folder: the second waits for
// the first and then finds the probes. The lock is on the folder itself, so
// no lock file is left behind.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder) {
        fd_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ >= 0)
            while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~FolderLock() {
        if (fd_ >= 0) close(fd_);  // releases the lock
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_ = -1;
};

struct ExtractionState {
    std::mutex mutex;
    std::condition_variable finished;
    int running = 0;
};

// Never destroyed: a detached extraction may still run while the process exits.
ExtractionState& Extraction() {
    static ExtractionState* state = new ExtractionState;
    return *state;
}

void ExtractAndSignal(const std::string& appFolder) {
    ExtractLanguageFiles(LanguageDataFolder(appFolder));
    ExtractionState& state = Extraction();
    std::lock_guard<std::mutex> lock(state.mutex);
    --state.running;
    state.finished.notify_all();
}

}  // namespace

std::vector<std::string> LanguageFilePaths(const std::string& folder) {
    const std::string base = WithSlash(folder);
    std::vector<std::string> paths;
    paths.reserve(LanguageFilesCount);
    for (std::size_t i = 0; i < LanguageFilesCount; ++i) paths.push_back(base + LanguageFiles[i].name);
    return paths;
}

void WriteMapFile(const std::string& path, int id) {
    if (!MakeDirs(FolderOf(path))) return;
    const EmbeddedFile* file = FindEmbedded(LanguageFiles, LanguageFilesCount, id);
    if (!file) return;
    const std::string temporary = TemporaryNameFor(path);
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return;
    const bool written = WriteAll(fd, file->begin, file->size());
    if (close(fd) != 0 || !written || rename(temporary.c_str(), path.c_str()) != 0)
        unlink(temporary.c_str());
}

void ExtractLanguageFiles(const std::string& folder) {
    if (folder.empty()) return;
    const std::string base = WithSlash(folder);
    MakeDirs(base);
    FolderLock lock(base);
    if (HasLanguageSet(base)) return;
    for (std::size_t i = 0; i < LanguageFilesCount; ++i)
        WriteMapFile(base + LanguageFiles[i].name, LanguageFiles[i].id);
}

std::string LanguageDataFolder(const std::string& appFolder) {
    const std::string folder = WithSlash(appFolder);
    if (FileExists(folder + kConfigName)) return folder;  // shipped whole
    // Else the user's own cache folder, root's included: the program's folder
    // belongs to the package, and what is written there outlives a purge.
    // Poppler reads its configuration from here, so only a folder nobody else
    // can write will do; without one Poppler's own data serves.
    const std::string cache = UserCacheFolder();
    if (cache.empty()) return std::string();
    MakeDirs(FolderOf(WithoutSlash(cache)));
    return EnsurePrivateFolder(cache) ? cache : std::string();
}

std::string LanguageConfigPath(const std::string& appFolder) {
    const std::string folder = LanguageDataFolder(appFolder);
    return folder.empty() ? std::string() : folder + kConfigName;
}

void StartLanguageExtraction(const std::string& appFolder) {
    // The configuration is the last file written, under the folder's lock:
    // once it is there the set is whole, and there is nothing to start.
    const std::string config = LanguageConfigPath(appFolder);
    if (config.empty() || FileExists(config)) return;
    ExtractionState& state = Extraction();
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        ++state.running;
    }
    try {
        std::thread(ExtractAndSignal, appFolder).detach();
    } catch (...) {
        ExtractAndSignal(appFolder);  // no thread to be had: do it here
    }
}

bool WaitForLanguageFiles(std::chrono::milliseconds timeout) {
    ExtractionState& state = Extraction();
    std::unique_lock<std::mutex> lock(state.mutex);
    return state.finished.wait_for(lock, timeout, [&state] { return state.running == 0; });
}

}  // namespace lexaro
