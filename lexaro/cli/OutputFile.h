#pragma once

#include <string>

#include "CommandLine.h"

namespace lexaro {

// -O must name a file that is neither a folder nor the PDF itself. Its folder
// becomes the output folder, so that the job works beside the target. False
// with a message in error otherwise.
bool PrepareOutputFile(CliOptions& options, std::string& error);

// Moves the finished .docx to the exact path -O names. Both lie in the same
// folder, so an existing file there is replaced in one step, never half; on
// failure the .docx is removed and the target left as it was.
bool PlaceAt(const std::string& docx, const std::string& target);

}  // namespace lexaro
