#pragma once

namespace lexaro {

class MainWindow;

// SIGINT, SIGTERM, SIGHUP and SIGPIPE end the program as they would end it
// anyway, but first the conversion under way is stopped and its working
// folder removed, and so is the process's Poppler data folder. Until the
// event loop sees the signal, the engine's stop flag keeps the run from
// starting another page.
void endOnStopSignals(MainWindow& window);

}  // namespace lexaro
