#include "ProcessPool.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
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
#include <string>
#include <vector>

#include "ConvertJob.h"
#include "Paths.h"

extern char** environ;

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

std::string SelfExecutable() {
    char buf[PATH_MAX];
    return realpath("/proc/self/exe", buf) ? std::string(buf) : std::string("/proc/self/exe");
}

// Two files whose jobs share a scratch folder (same base name, same output
// folder) must not run at the same time: each would delete the other's
// working files.
std::string ScratchKey(const std::string& file, const std::string& outputFolder) {
    const JobFolders folders = MakeJobFolders(file, outputFolder);
    char buf[PATH_MAX];
    const std::string parent = realpath(folders.outputFolder.c_str(), buf) ? std::string(buf) : folders.outputFolder;
    return WithSlash(parent) + BaseNameOf(file);
}

std::vector<std::string> WorkerArguments(const std::string& self, const CliOptions& options,
                                         const std::string& file) {
    std::vector<std::string> args{self};
    if (!options.outputFolder.empty()) args.insert(args.end(), {"-o", options.outputFolder});
    args.insert(args.end(), {"-p", options.pageRange});
    // Through a pipe, never on the command line, where other users could read it.
    if (!options.password.empty()) args.push_back("--password-stdin");
    args.insert(args.end(), {"--", file});
    return args;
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

std::string FailureLine(const std::string& file, const std::string& reason) {
    return "lexaro-convert: " + file + ": " + reason + "\n";
}

bool Start(Worker& w, const std::string& self, const CliOptions& options) {
    w.out = memfd_create("lexaro-out", MFD_CLOEXEC);
    w.err = memfd_create("lexaro-err", MFD_CLOEXEC);
    int password[2] = {-1, -1};
    const bool sendPassword = !options.password.empty();
    if (w.out < 0 || w.err < 0 || (sendPassword && pipe2(password, O_CLOEXEC) != 0)) {
        w.note = FailureLine(w.file, std::string("cannot start a worker process: ") + std::strerror(errno));
        return false;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (sendPassword)
        posix_spawn_file_actions_adddup2(&actions, password[0], 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, w.out, 1);
    posix_spawn_file_actions_adddup2(&actions, w.err, 2);

    const std::vector<std::string> args = WorkerArguments(self, options, w.file);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int rc = posix_spawn(&w.pid, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);

    if (sendPassword) {
        close(password[0]);
        if (rc == 0) {
            const std::string line = options.password + "\n";
            WriteAll(password[1], line.data(), line.size());
        }
        close(password[1]);
    }
    if (rc != 0) {
        w.note = FailureLine(w.file, std::string("cannot start a worker process: ") + std::strerror(rc));
        return false;
    }
    w.state = State::Running;
    return true;
}

void Finished(Worker& w, int status) {
    w.state = State::Done;
    if (WIFEXITED(status)) {
        w.ok = WEXITSTATUS(status) == 0;
        // A worker that failed says why on its stderr; one that said nothing
        // still must not pass for a success.
        if (!w.ok && w.err >= 0 && lseek(w.err, 0, SEEK_END) == 0)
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

int RunInWorkers(const CliOptions& options) {
    // A worker that dies before reading its password must not take us along.
    signal(SIGPIPE, SIG_IGN);
    const std::string self = SelfExecutable();
    std::vector<Worker> workers(options.files.size());
    for (size_t i = 0; i < workers.size(); ++i) {
        workers[i].file = options.files[i];
        workers[i].scratchKey = ScratchKey(options.files[i], options.outputFolder);
    }

    std::map<pid_t, size_t> running;
    std::set<std::string> busy;
    size_t reported = 0;
    int failures = 0;
    while (reported < workers.size()) {
        for (size_t i = reported; i < workers.size() && running.size() < static_cast<size_t>(options.jobs); ++i) {
            Worker& w = workers[i];
            if (w.state != State::Waiting || busy.count(w.scratchKey)) continue;
            if (Start(w, self, options)) {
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
    return failures == 0 ? 0 : 1;
}

}  // namespace lexaro
