#include <cstdio>
#include <cstring>

#include "Application.h"
#include "LookSettings.h"

namespace {

const char kUsage[] =
    "Usage: lexaro [FILE.pdf...]\n"
    "Opens the Lexaro window, with the PDF files given in its list. When Lexaro\n"
    "is open already, the files go to its list and no second window opens.\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this text\n"
    "  --version      show the version\n"
    "  --             end of the options: a FILE may start with a dash\n"
    "\n"
    "lexaro-convert converts PDF files on the command line.\n";

}  // namespace

int main(int argc, char** argv) {
    // The updater runs a new program with --version before it replaces the old
    // one: the answer comes before any window or Qt set-up.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("lexaro %s\n", lexaro::kProductVersion);
        return 0;
    }
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    return lexaro::Application().run(argc, argv);
}
