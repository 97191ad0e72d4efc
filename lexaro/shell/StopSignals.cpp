#include "StopSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>

#include "MainWindow.h"
#include "StatusBar.h"
#include "job/StopRequest.h"
#include "language/PopplerDataFolder.h"

namespace lexaro {

void endOnStopSignals(MainWindow& window) {
    int wake[2];
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        InstallStopHandlers();  // the run still stops at its next page
        return;
    }
    WakeOnStop(wake[1]);
    InstallStopHandlers();
    auto* notifier = new QSocketNotifier(wake[0], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
        // The conversion thread sees the flag, discards its job and ends.
        window.statusBar->stopThreads();
        ProcessPopplerDataFolder().remove();
        EndByStopSignal();
    });
}

}  // namespace lexaro
