#pragma once

#include <shared_mutex>
#include <string>

namespace lexaro {

// Poppler's global parameters are one process-wide object. A job replaces
// them under the exclusive lock; any other thread that opens documents with
// Poppler (probing, the password check) holds the shared lock meanwhile.
std::shared_mutex& GlobalParamsMutex();

// Creates the global parameters from the Xpdf-style configuration file at
// configPath: the language data it names, and nothing else, is in force (a
// missing file still gives working parameters for Latin text).
void ResetGlobalParams(const std::string& configPath);
// Makes sure global parameters exist (for code that opens documents before
// any job ran).
void EnsureGlobalParams();

// Keeps Poppler's parse errors off the terminal. With LEXARO_POPPLER_ERRORS
// set in the environment they are printed to stderr.
void RoutePopplerErrors();

}  // namespace lexaro
