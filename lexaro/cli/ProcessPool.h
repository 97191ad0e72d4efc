#pragma once

#include <functional>
#include <string>
#include <vector>

namespace lexaro {

// Converts each file with convertOne in up to jobs worker processes forked
// from this one (Poppler's global parameters are per process, so parallel
// conversion needs separate processes). A worker converts one file after
// another, as handed to it, so the libraries and the bound zip library are
// loaded once. Each file's stdout and stderr are caught and passed on whole and
// in the order of the files, as a sequential run prints them; a worker that
// dies fails its file and is replaced. Workers are forked only once no other
// thread runs in this process (waiting up to a minute for start-up threads to
// end; failing that, the files are converted here one after another). Returns
// the number of files that failed. Workers end with this process; on a stop
// signal each worker stops its file and removes its working files.
// prepare, when given, runs once in this process just before the workers are
// forked, so that what it sets up is made once and shared by every worker.
int RunInWorkers(const std::vector<std::string>& files, int jobs,
                 const std::function<bool(const std::string&)>& convertOne,
                 const std::function<void()>& prepare = nullptr);

}  // namespace lexaro
