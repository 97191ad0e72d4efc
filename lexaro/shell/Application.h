#pragma once

#include <QStringList>

namespace lexaro {

// The application object: single instance, the main window for the life of
// the process, and the exit code. `lexaro FILE...` adds the files to the
// list; a second start hands them to the running copy.
class Application {
public:
    // Returns the process exit code: 1 for a second copy or a failed start.
    int run(int argc, char** argv);

    // The files named on a command line (arguments[0] is the program), as
    // absolute paths; options are skipped, and everything after "--" is a file.
    static QStringList filesFromArguments(const QStringList& arguments);
};

}  // namespace lexaro
