#include <cstdio>
#include <cstring>

#include "Application.h"
#include "LookSettings.h"

int main(int argc, char** argv) {
    // The updater runs a new program with --version before it replaces the old
    // one: the answer comes before any window or Qt set-up.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("lexaro %s\n", lexaro::kProductVersion);
        return 0;
    }
    return lexaro::Application().run(argc, argv);
}
