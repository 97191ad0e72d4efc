#pragma once

namespace lexaro {

// SIGINT, SIGTERM, SIGHUP and SIGPIPE only set a flag; a conversion checks it
// between pages, removes its working files and stops. The process then ends
// by the same signal, with its default action. SIGXFSZ is noted only: the
// write past the file-size limit fails (EFBIG) and the job stops on it.
void InstallStopHandlers();
// A stop signal also writes a byte to fd (the write end of a non-blocking
// pipe), so that an event loop can learn of it without polling.
void WakeOnStop(int fd);
// How many writes went past the file-size limit so far (SIGXFSZ came).
int FileSizeLimitSignals();
bool StopRequested();
// The signal that asked to stop, 0 when none did.
int StopSignal();
// Ends the process by the signal that asked to stop (returns when none did).
void EndByStopSignal();

}  // namespace lexaro
