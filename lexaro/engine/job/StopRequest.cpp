#include "job/StopRequest.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

namespace lexaro {

namespace {

volatile sig_atomic_t g_stopSignal = 0;
volatile sig_atomic_t g_fileSizeLimit = 0;
volatile sig_atomic_t g_wakeFd = -1;

void OnStopSignal(int signal) {
    g_stopSignal = signal;
    const int saved = errno;
    if (g_wakeFd >= 0) (void)!write(g_wakeFd, "s", 1);
    errno = saved;
}

void OnFileSizeLimit(int) { g_fileSizeLimit = g_fileSizeLimit + 1; }

}  // namespace

void InstallStopHandlers() {
    struct sigaction action {};
    action.sa_handler = &OnStopSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a blocking wait returns, so its loop can see the flag.
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaction(signal, &action, nullptr);
    // Caught, the write past the limit fails with EFBIG instead of ending the
    // process: the job then stops through its write failure.
    action.sa_handler = &OnFileSizeLimit;
    sigaction(SIGXFSZ, &action, nullptr);
}

void WakeOnStop(int fd) { g_wakeFd = fd; }

int FileSizeLimitSignals() { return g_fileSizeLimit; }

bool StopRequested() { return g_stopSignal != 0; }

int StopSignal() { return g_stopSignal; }

void EndByStopSignal() {
    const int signal = g_stopSignal;
    if (signal == 0) return;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    raise(signal);
    _exit(128 + signal);
}

}  // namespace lexaro
