#pragma once

#include <string>
#include <vector>

namespace lexaro {

struct CliOptions {
    std::string outputFolder;
    std::string pageRange = "All Pages";
    std::string password;
    bool passwordFromStdin = false;
    bool help = false;
    std::vector<std::string> files;
};

// Parses the arguments after the program name. False with a message in error
// when they are not usable.
bool ParseCommandLine(const std::vector<std::string>& args, CliOptions& options, std::string& error);

extern const char kUsage[];

}  // namespace lexaro
