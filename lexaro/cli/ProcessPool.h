#pragma once

#include <functional>
#include <string>
#include <vector>

namespace lexaro {

// Converts each file with convertOne in a worker process forked from this one,
// up to jobs at a time (Poppler's global parameters are per process, so
// parallel conversion needs separate processes; forking keeps the libraries
// and the bound zip library already loaded). Each file's stdout and stderr
// lines are passed on whole and in the order of the files, as a sequential
// run prints them. Returns the number of files that failed.
int RunInWorkers(const std::vector<std::string>& files, const std::string& outputFolder, int jobs,
                 const std::function<bool(const std::string&)>& convertOne);

}  // namespace lexaro
