#include "ProcessPool.h"

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "job/Paths.h"
#include "job/StopRequest.h"
#include "language/PopplerDataFolder.h"

namespace lexaro {

namespace {

using ConvertOne = std::function<bool(const std::string&)>;

enum class State { Waiting, Running, Done };

struct FileTask {
    std::string file;
    State state = State::Waiting;
    bool ok = false;
    std::string out, err;  // what its conversion printed
};

// A worker process: it reads file indexes from cmd and answers each with a
// result frame on res.
struct Lane {
    pid_t pid = -1;
    int cmd = -1;
    int res = -1;
    long task = -1;  // file being converted, -1 when idle
};

struct FrameHeader {
    uint32_t ok;
    uint64_t outSize;
    uint64_t errSize;
};

std::string FailureLine(const std::string& file, const std::string& reason) {
    return "lexaro-convert: " + file + ": " + reason + "\n";
}

// False at end of file or on an error before size bytes arrived.
bool ReadAll(int fd, void* data, size_t size) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = read(fd, p, size);
        if (n < 0 && errno == EINTR && !StopRequested()) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

std::string Contents(int fd) {
    std::string text;
    lseek(fd, 0, SEEK_SET);
    char buf[8192];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buf, static_cast<size_t>(n));
    }
    return text;
}

// Converts one file with stdout and stderr caught in memory files.
void ConvertCaught(const FileTask& task, const ConvertOne& convertOne, FrameHeader& header, std::string& out,
                   std::string& err) {
    const int outFd = memfd_create("lexaro-out", MFD_CLOEXEC);
    const int errFd = memfd_create("lexaro-err", MFD_CLOEXEC);
    bool ok = false;
    if (outFd < 0 || errFd < 0) {
        err = FailureLine(task.file, std::string("cannot catch the worker's output: ") + std::strerror(errno));
    } else {
        dup2(outFd, STDOUT_FILENO);
        dup2(errFd, STDERR_FILENO);
        try {
            ok = convertOne(task.file);
        } catch (...) {
            std::fputs(FailureLine(task.file, "the conversion failed unexpectedly").c_str(), stderr);
        }
        std::fflush(stdout);
        std::fflush(stderr);
        out = Contents(outFd);
        err = Contents(errFd);
    }
    if (outFd >= 0) close(outFd);
    if (errFd >= 0) close(errFd);
    header = FrameHeader{ok ? 1u : 0u, out.size(), err.size()};
}

[[noreturn]] void RunWorker(const Lane& lane, const std::vector<FileTask>& tasks, const ConvertOne& convertOne) {
    uint32_t index = 0;
    while (!StopRequested() && ReadAll(lane.cmd, &index, sizeof index) && index < tasks.size()) {
        FrameHeader header{};
        std::string out, err;
        ConvertCaught(tasks[index], convertOne, header, out, err);
        if (!WriteAll(lane.res, &header, sizeof header) || !WriteAll(lane.res, out.data(), out.size()) ||
            !WriteAll(lane.res, err.data(), err.size()))
            break;
    }
    // Not exit(): the parent's buffers and handlers are not ours to run;
    // so this process's own Poppler data folder is removed here.
    ProcessPopplerDataFolder().remove();
    _exit(0);
}

int ThreadCount() {
    DIR* dir = opendir("/proc/self/task");
    if (!dir) return -1;
    int count = 0;
    while (dirent* e = readdir(dir))
        if (e->d_name[0] != '.') ++count;
    closedir(dir);
    return count;
}

// fork() copies only the calling thread: a lock another thread holds, or a
// wait that another thread would end, would stay so in the worker for good.
// Background threads of the start-up (the language-file extraction) finish
// quickly, so wait for them.
bool WaitUntilSingleThreaded(std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (ThreadCount() != 1) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class Pool {
public:
    Pool(std::vector<FileTask>& tasks, int jobs, const ConvertOne& convertOne)
        : tasks_(tasks), convertOne_(convertOne), lanes_(std::min<size_t>(static_cast<size_t>(jobs), tasks.size())) {}

    int Run() {
        for (Lane& lane : lanes_) StartWorker(lane);
        while (reported_ < tasks_.size() && !StopRequested()) {
            Dispatch();
            Report();
            if (reported_ < tasks_.size() && !Collect()) {
                // Nothing left to wait for: never pass the rest off as converted.
                for (size_t i = reported_; i < tasks_.size(); ++i)
                    if (tasks_[i].state != State::Done) Fail(i, "the file could not be handed to a worker process");
                Report();
            }
        }
        // Stopped: the workers stop too, removing their working files.
        if (StopRequested())
            for (Lane& lane : lanes_)
                if (lane.pid > 0) kill(lane.pid, SIGTERM);
        // Every worker sees the end before the first is waited for, so they
        // clean up side by side.
        for (Lane& lane : lanes_) Release(lane);
        for (Lane& lane : lanes_) StopWorker(lane);
        return failures_;
    }

private:
    void StartWorker(Lane& lane) {
        int cmd[2], res[2];
        if (pipe(cmd) != 0) return;
        if (pipe(res) != 0) {
            close(cmd[0]);
            close(cmd[1]);
            return;
        }
        // Buffered output would otherwise be written once more by the child.
        std::fflush(stdout);
        std::fflush(stderr);
        const pid_t parent = getpid();
        const pid_t pid = fork();
        if (pid == 0) {
            // A worker must not outlive its parent: it stops as if told to.
            if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent) _exit(1);
            // Holding another lane's pipe ends would keep that worker from
            // ever seeing the end of its commands.
            for (const Lane& other : lanes_) {
                if (other.cmd >= 0) close(other.cmd);
                if (other.res >= 0) close(other.res);
            }
            close(cmd[1]);
            close(res[0]);
            Lane self;
            self.cmd = cmd[0];
            self.res = res[1];
            RunWorker(self, tasks_, convertOne_);
        }
        close(cmd[0]);
        close(res[1]);
        if (pid < 0) {
            close(cmd[1]);
            close(res[0]);
            return;
        }
        lane.pid = pid;
        lane.cmd = cmd[1];
        lane.res = res[0];
        lane.task = -1;
    }

    // No more files for this worker: the end of its commands lets it clean up
    // and exit while the others finish their last files.
    void Release(Lane& lane) {
        if (lane.cmd < 0) return;
        close(lane.cmd);
        lane.cmd = -1;
    }

    void StopWorker(Lane& lane) {
        if (lane.pid < 0) return;
        Release(lane);
        close(lane.res);
        int status = 0;
        while (waitpid(lane.pid, &status, 0) < 0 && errno == EINTR) {
        }
        lane = Lane{};
    }

    void Dispatch() {
        for (Lane& lane : lanes_) {
            if (lane.task >= 0) continue;
            const long next = NextTask();
            if (next < 0) {
                Release(lane);
                continue;
            }
            if (lane.pid < 0) StartWorker(lane);
            if (lane.pid < 0) {
                Fail(static_cast<size_t>(next), std::string("cannot start a worker process: ") + std::strerror(errno));
                continue;
            }
            const uint32_t index = static_cast<uint32_t>(next);
            tasks_[index].state = State::Running;
            lane.task = next;
            if (!WriteAll(lane.cmd, &index, sizeof index)) WorkerLost(lane);
        }
    }

    long NextTask() const {
        for (size_t i = reported_; i < tasks_.size(); ++i)
            if (tasks_[i].state == State::Waiting) return static_cast<long>(i);
        return -1;
    }

    // Waits for one result frame. False when no worker is converting anything.
    bool Collect() {
        std::vector<pollfd> fds;
        std::vector<Lane*> owners;
        for (Lane& lane : lanes_)
            if (lane.task >= 0) {
                fds.push_back(pollfd{lane.res, POLLIN, 0});
                owners.push_back(&lane);
            }
        if (fds.empty()) return false;
        if (poll(fds.data(), fds.size(), -1) < 0) return errno == EINTR;
        for (size_t i = 0; i < fds.size(); ++i)
            if (fds[i].revents != 0) ReadResult(*owners[i]);
        return true;
    }

    void ReadResult(Lane& lane) {
        FrameHeader header{};
        FileTask& task = tasks_[static_cast<size_t>(lane.task)];
        if (!ReadAll(lane.res, &header, sizeof header)) return WorkerLost(lane);
        task.out.resize(header.outSize);
        task.err.resize(header.errSize);
        if (!ReadAll(lane.res, &task.out[0], task.out.size()) || !ReadAll(lane.res, &task.err[0], task.err.size()))
            return WorkerLost(lane);
        task.ok = header.ok != 0;
        Finish(lane);
    }

    // The worker died on its file (a crash in the conversion): that file fails,
    // and a new worker takes the next one.
    void WorkerLost(Lane& lane) {
        FileTask& task = tasks_[static_cast<size_t>(lane.task)];
        close(lane.cmd);
        close(lane.res);
        if (StopRequested()) kill(lane.pid, SIGTERM);
        int status = 0;
        while (waitpid(lane.pid, &status, 0) < 0 && errno == EINTR) {
        }
        task.out.clear();
        task.err.clear();
        task.ok = false;
        if (WIFSIGNALED(status))
            task.err = FailureLine(task.file, std::string("the conversion stopped unexpectedly (") +
                                                  strsignal(WTERMSIG(status)) + ")");
        else
            task.err = FailureLine(task.file, "the worker process ended before reporting");
        Finish(lane);
        lane.pid = -1;
        lane.cmd = lane.res = -1;
    }

    void Finish(Lane& lane) {
        FileTask& task = tasks_[static_cast<size_t>(lane.task)];
        task.state = State::Done;
        lane.task = -1;
    }

    void Fail(size_t index, const std::string& reason) {
        tasks_[index].state = State::Done;
        tasks_[index].err = FailureLine(tasks_[index].file, reason);
    }

    // Passes on the finished files' output in the order of the files.
    void Report() {
        while (reported_ < tasks_.size() && tasks_[reported_].state == State::Done) {
            FileTask& task = tasks_[reported_++];
            if (!task.ok) ++failures_;
            WriteAll(STDOUT_FILENO, task.out.data(), task.out.size());
            WriteAll(STDERR_FILENO, task.err.data(), task.err.size());
            std::string().swap(task.out);
            std::string().swap(task.err);
        }
    }

    std::vector<FileTask>& tasks_;
    const ConvertOne& convertOne_;
    std::vector<Lane> lanes_;
    size_t reported_ = 0;
    int failures_ = 0;
};

}  // namespace

int RunInWorkers(const std::vector<std::string>& files, int jobs,
                 const ConvertOne& convertOne, const std::function<void()>& prepare) {
    if (!WaitUntilSingleThreaded(std::chrono::seconds(60))) {
        // Forking now could hang the workers; convert here, one after another.
        int failures = 0;
        for (const std::string& file : files)
            if (!convertOne(file)) ++failures;
        return failures;
    }
    if (prepare) {
        prepare();
        // Whatever it started must be over before the fork, as above.
        WaitUntilSingleThreaded(std::chrono::seconds(60));
    }
    // A dead worker's pipe must give an error here, not end this process.
    signal(SIGPIPE, SIG_IGN);
    std::vector<FileTask> tasks(files.size());
    for (size_t i = 0; i < tasks.size(); ++i) tasks[i].file = files[i];
    return Pool(tasks, jobs, convertOne).Run();
}

}  // namespace lexaro
