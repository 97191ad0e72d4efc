#pragma once

#include <string>

#include "CommandLine.h"

namespace lexaro {

// -O - : the .docx goes to standard output.
inline bool ToStandardOutput(const CliOptions& options) { return options.outputFile == "-"; }

// -O must name nothing yet, a regular file other than the PDF itself, or a
// symbolic link (replaced, not followed) that leads to such a file or
// nowhere: a FIFO, a device, a socket or a folder is never replaced. Its
// folder becomes the output folder, so that the job works beside the target.
// For -O - standard output must not be a terminal. False with a message in
// error otherwise.
bool PrepareOutputFile(CliOptions& options, std::string& error);

// Moves the finished .docx to the exact path -O names, after checking that
// path again. Both lie in the same folder, so an existing file there is
// replaced in one step, never half; on failure the .docx is removed, the
// target left as it was, and error says why.
bool PlaceAt(const std::string& docx, const std::string& target, std::string& error);

// For -O -: a private folder (mode 0700) in the temporary folder that the job
// works in; empty when none can be made.
std::string MakeStagingFolder();

// Copies the finished .docx to standard output and removes it. False with a
// message in error when standard output fails (closed, full).
bool SendToStandardOutput(const std::string& docx, std::string& error);

}  // namespace lexaro
