#include "CommandLine.h"

#include <string>

#include "job/PageRange.h"

namespace lexaro {

const char kUsage[] =
    "Usage: lexaro-convert [options] [--] FILE.pdf...\n"
    "       lexaro-convert [options] -O OUTPUT.docx [--] FILE.pdf\n"
    "Converts PDF files into Word documents (.docx).\n"
    "\n"
    "Options:\n"
    "  -o, --output-dir DIR\n"
    "                      folder that receives the .docx files\n"
    "                      (default: each PDF's own folder)\n"
    "  -O, --output FILE   exact path of the .docx when one PDF is given\n"
    "  -p, --pages RANGE   pages to convert: \"All Pages\" (default) or a list\n"
    "                      such as 1,5,3-12 (order and repeats are kept)\n"
    "  --layout LAYOUT     exact (default): every line stays where the PDF has\n"
    "                      it; editable: paragraphs that wrap, headings and\n"
    "                      lists, for a document to edit\n"
    "  --password PW       password of the PDF files (visible to other users\n"
    "                      in the process list; prefer the two forms below)\n"
    "  --password-stdin    read the password from the first line of stdin\n"
    "  -j, --jobs N        convert up to N files at a time, each in its own\n"
    "                      worker process (default 1); messages still come\n"
    "                      out whole and in the order of the files\n"
    "  -q, --quiet         no progress line (shown only when stderr is a\n"
    "                      terminal and one file is converted at a time)\n"
    "  -h, --help          show this text\n"
    "  --version           show the version\n"
    "  --                  end of the options: a FILE may start with a dash\n"
    "\n"
    "The environment variable LEXARO_PASSWORD also supplies the password.\n"
    "Each converted file's path is printed on stdout; each failure is one line\n"
    "on stderr.\n"
    "\n"
    "Exit status:\n"
    "  0  every file was converted\n"
    "  1  some file could not be converted\n"
    "  2  the arguments were not usable; nothing was converted\n";

namespace {

bool ParseJobCount(const std::string& text, int& jobs) {
    if (text.empty() || text.size() > 3) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    const int n = std::stoi(text);
    if (n < 1 || n > kMaxJobs) return false;
    jobs = n;
    return true;
}

}  // namespace

bool ParseCommandLine(const std::vector<std::string>& args, CliOptions& options, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) {
                error = "option " + a + " needs a value";
                return false;
            }
            into = args[++i];
            return true;
        };
        if (a == "-h" || a == "--help") {
            options.help = true;
        } else if (a == "--version") {
            options.version = true;
        } else if (a == "-q" || a == "--quiet") {
            options.quiet = true;
        } else if (a == "-o" || a == "--output-dir") {
            if (!value(options.outputFolder)) return false;
        } else if (a == "-O" || a == "--output") {
            if (!value(options.outputFile)) return false;
            if (options.outputFile.empty()) {
                error = "option " + a + " needs a file name";
                return false;
            }
        } else if (a == "-p" || a == "--pages") {
            if (!value(options.pageRange)) return false;
        } else if (a == "--layout") {
            std::string layout;
            if (!value(layout)) return false;
            if (!ParseLayoutChoice(layout, options.layout)) {
                error = "option --layout needs exact or editable, not \"" + layout + "\"";
                return false;
            }
        } else if (a == "--password") {
            if (!value(options.password)) return false;
        } else if (a == "-j" || a == "--jobs") {
            std::string count;
            if (!value(count)) return false;
            if (!ParseJobCount(count, options.jobs)) {
                error = "option " + a + " needs a number of worker processes from 1 to " + std::to_string(kMaxJobs);
                return false;
            }
        } else if (a == "--password-stdin") {
            options.passwordFromStdin = true;
        } else if (a == "--") {
            options.files.insert(options.files.end(), args.begin() + static_cast<long>(i) + 1, args.end());
            break;
        } else if (a.size() > 1 && a[0] == '-') {
            error = "unknown option " + a;
            return false;
        } else {
            options.files.push_back(a);
        }
    }
    if (options.help || options.version) return true;
    if (options.files.empty()) {
        error = "no PDF file given";
        return false;
    }
    if (!options.outputFile.empty() && options.files.size() != 1) {
        error = "option -O names the output of one PDF file, but " + std::to_string(options.files.size()) +
                " are given";
        return false;
    }
    if (!options.outputFile.empty() && !options.outputFolder.empty()) {
        error = "options -O and -o cannot be combined: -O names the output file with its folder";
        return false;
    }
    std::string badPart;
    if (!CheckPageRange(options.pageRange, badPart)) {
        error = "the page range part \"" + badPart + "\" is not a page number (from 1) or a range such as 3-12";
        return false;
    }
    return true;
}

}  // namespace lexaro
