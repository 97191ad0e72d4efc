#pragma once

#include <string>
#include <vector>

#include "job/PageRecognition.h"
#include "job/LayoutChoice.h"

namespace lexaro {

struct CliOptions {
    std::string outputFolder;
    std::string outputFile;  // -O: the exact path of the one .docx
    std::string pageRange = "all";
    std::string password;
    bool passwordFromStdin = false;
    bool datedName = false;  // --timestamp: "report 2026-12-18 07-35-44.docx"
    bool help = false;
    bool version = false;
    bool quiet = false;  // no progress line
    bool reportPages = false;  // each written path followed by a tab and its page count
    bool embedFonts = false;  // carry the runs' faces in the .docx
    LayoutChoice layout = LayoutChoice::Exact;  // --layout
    int jobs = 1;  // worker processes; 1 converts in this process
    RecognitionOptions recognition;  // --ocr, --ocr-lang
    bool recognitionReport = false;  // --ocr-report
    std::vector<std::string> files;
};

// Parses the arguments after the program name as getopt_long does (options
// anywhere, bundled short options, "--name=value", unique abbreviations of
// long names, "--" ends the options). False with a one-line message in error
// when they are not usable.
bool ParseCommandLine(const std::vector<std::string>& args, CliOptions& options, std::string& error);

// The --help text, made from the option table.
std::string UsageText();

// What follows a usage error's one line.
extern const char kHelpHint[];

// Upper bound of -j: more workers than this only thrash.
constexpr int kMaxJobs = 64;

}  // namespace lexaro
