#pragma once

namespace lexaro {

// SIGINT and SIGTERM only set a flag; a conversion checks it between pages,
// removes its working files and stops. The process then ends by the same
// signal, with its default action.
void InstallStopHandlers();
bool StopRequested();
// The signal that asked to stop, 0 when none did.
int StopSignal();
// Ends the process by the signal that asked to stop (returns when none did).
void EndByStopSignal();

}  // namespace lexaro
