#include "ProcessPool.h"

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "ConvertJob.h"
#include "Paths.h"

namespace lexaro {

namespace {

enum class State { Waiting, Running, Done };

struct Worker {
    std::string file;
    std::string scratchKey;
    State state = State::Waiting;
    pid_t pid = -1;
    int out = -1;  // memory files that take the worker's stdout and stderr
    int err = -1;
    bool ok = false;
    std::string note;  // our own line when the worker could not report itself
};

// Two files whose jobs share a scratch folder (same base name, same output
// folder) must not run at the same time: each would delete the other's
// working files.
std::string ScratchKey(const std::string& file, const std::string& outputFolder) {
    const JobFolders folders = MakeJobFolders(file, outputFolder);
    char buf[PATH_MAX];
    const std::string parent = realpath(folders.outputFolder.c_str(), buf) ? std::string(buf) : folders.outputFolder;
    return WithSlash(parent) + BaseNameOf(file);
}

std::string FailureLine(const std::string& file, const std::string& reason) {
    return "lexaro-convert: " + file + ": " + reason + "\n";
}

void WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        data += n;
        size -= static_cast<size_t>(n);
    }
}

void CopyOut(int from, int to) {
    if (from < 0) return;
    lseek(from, 0, SEEK_SET);
    char buf[8192];
    for (;;) {
        const ssize_t n = read(from, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        WriteAll(to, buf, static_cast<size_t>(n));
    }
}

[[noreturn]] void RunWorker(const Worker& w, const std::function<bool(const std::string&)>& convertOne) {
    dup2(w.out, STDOUT_FILENO);
    dup2(w.err, STDERR_FILENO);
    bool ok = false;
    try {
        ok = convertOne(w.file);
    } catch (...) {
        std::fputs(FailureLine(w.file, "the conversion failed unexpectedly").c_str(), stderr);
    }
    std::fflush(stdout);
    std::fflush(stderr);
    // Not exit(): the parent's buffers and handlers are not ours to run.
    _exit(ok ? 0 : 1);
}

bool Start(Worker& w, const std::function<bool(const std::string&)>& convertOne) {
    w.out = memfd_create("lexaro-out", MFD_CLOEXEC);
    w.err = memfd_create("lexaro-err", MFD_CLOEXEC);
    if (w.out < 0 || w.err < 0) {
        w.note = FailureLine(w.file, std::string("cannot start a worker process: ") + std::strerror(errno));
        return false;
    }
    // Buffered output would otherwise be written once more by the child.
    std::fflush(stdout);
    std::fflush(stderr);
    w.pid = fork();
    if (w.pid < 0) {
        w.note = FailureLine(w.file, std::string("cannot start a worker process: ") + std::strerror(errno));
        return false;
    }
    if (w.pid == 0) RunWorker(w, convertOne);
    w.state = State::Running;
    return true;
}

void Finished(Worker& w, int status) {
    w.state = State::Done;
    if (WIFEXITED(status)) {
        w.ok = WEXITSTATUS(status) == 0;
        // A worker that failed says why on its stderr; one that said nothing
        // still must not pass for a success.
        if (!w.ok && lseek(w.err, 0, SEEK_END) == 0)
            w.note = FailureLine(w.file, "the worker process ended with status " + std::to_string(WEXITSTATUS(status)));
    } else if (WIFSIGNALED(status)) {
        w.ok = false;
        w.note = FailureLine(w.file, std::string("the conversion stopped unexpectedly (") + strsignal(WTERMSIG(status)) + ")");
    }
}

void Report(Worker& w) {
    CopyOut(w.out, STDOUT_FILENO);
    CopyOut(w.err, STDERR_FILENO);
    if (!w.note.empty()) WriteAll(STDERR_FILENO, w.note.data(), w.note.size());
    if (w.out >= 0) close(w.out);
    if (w.err >= 0) close(w.err);
    w.out = w.err = -1;
}

}  // namespace

int RunInWorkers(const std::vector<std::string>& files, const std::string& outputFolder, int jobs,
                 const std::function<bool(const std::string&)>& convertOne) {
    std::vector<Worker> workers(files.size());
    for (size_t i = 0; i < workers.size(); ++i) {
        workers[i].file = files[i];
        workers[i].scratchKey = ScratchKey(files[i], outputFolder);
    }

    std::map<pid_t, size_t> running;
    std::set<std::string> busy;
    size_t reported = 0;
    int failures = 0;
    while (reported < workers.size()) {
        for (size_t i = reported; i < workers.size() && running.size() < static_cast<size_t>(jobs); ++i) {
            Worker& w = workers[i];
            if (w.state != State::Waiting || busy.count(w.scratchKey)) continue;
            if (Start(w, convertOne)) {
                running[w.pid] = i;
                busy.insert(w.scratchKey);
            } else {
                w.state = State::Done;
            }
        }
        while (reported < workers.size() && workers[reported].state == State::Done) {
            Worker& w = workers[reported++];
            if (!w.ok) ++failures;
            Report(w);
        }
        if (running.empty()) continue;

        int status = 0;
        const pid_t pid = waitpid(-1, &status, 0);
        if (pid < 0) {
            if (errno == EINTR) continue;
            // No child left to wait for: never pass the lost ones off as converted.
            for (const auto& entry : running) {
                Worker& lost = workers[entry.second];
                lost.state = State::Done;
                lost.note = FailureLine(lost.file, "the worker process was lost");
            }
            running.clear();
            busy.clear();
            continue;
        }
        const auto it = running.find(pid);
        if (it == running.end()) continue;
        Worker& w = workers[it->second];
        running.erase(it);
        busy.erase(w.scratchKey);
        Finished(w, status);
    }
    return failures;
}

}  // namespace lexaro
