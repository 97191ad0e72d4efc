#pragma once

#include <shared_mutex>
#include <string>

namespace lexaro {

// Poppler's global parameters are one process-wide object that every open
// document uses. They are replaced only under the exclusive lock, and every
// open document holds the shared lock for its whole life (a job from Open to
// Close, a probe while it reads): so no document ever sees them change.
std::shared_mutex& GlobalParamsMutex();

// The shared lock, held while one Poppler document is open.
class PopplerDocumentLock {
public:
    PopplerDocumentLock() : lock_(GlobalParamsMutex()) {}

private:
    std::shared_lock<std::shared_mutex> lock_;
};

// Makes the global parameters those of the Xpdf-style configuration file at
// configPath: the language data it names, and nothing else, is in force (a
// missing file still gives working parameters for Latin text). Parameters
// already made from the same configuration are kept, so jobs of one
// configuration run side by side; a different one waits until no document
// is open. The calling thread must hold no PopplerDocumentLock.
void ResetGlobalParams(const std::string& configPath);
// Makes sure global parameters exist (for code that opens documents before
// any job ran).
void EnsureGlobalParams();

// Keeps Poppler's parse errors off the terminal. With LEXARO_POPPLER_ERRORS
// set in the environment they are printed to stderr.
void RoutePopplerErrors();

}  // namespace lexaro
