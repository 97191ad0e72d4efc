#pragma once

#include "CommandLine.h"

namespace lexaro {

// Converts options.files in up to options.jobs worker processes, each one a
// run of this same program on a single file (Poppler's global parameters are
// per process, so parallel conversion needs separate processes). Each file's
// stdout and stderr lines are passed on whole and in the order of the files,
// as a sequential run prints them. Returns the exit status of the batch: 0
// when every file converted, 1 otherwise.
int RunInWorkers(const CliOptions& options);

}  // namespace lexaro
