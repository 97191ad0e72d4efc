#pragma once

#include <string>
#include <vector>

#include "job/LayoutChoice.h"

namespace lexaro {

struct CliOptions {
    std::string outputFolder;
    std::string outputFile;  // -O: the exact path of the one .docx
    std::string pageRange = "All Pages";
    std::string password;
    bool passwordFromStdin = false;
    bool help = false;
    bool version = false;
    bool quiet = false;  // no progress line
    LayoutChoice layout = LayoutChoice::Exact;  // --layout
    int jobs = 1;  // worker processes; 1 converts in this process
    std::vector<std::string> files;
};

// Parses the arguments after the program name. False with a message in error
// when they are not usable.
bool ParseCommandLine(const std::vector<std::string>& args, CliOptions& options, std::string& error);

extern const char kUsage[];

// Upper bound of -j: more workers than this only thrash.
constexpr int kMaxJobs = 64;

}  // namespace lexaro
