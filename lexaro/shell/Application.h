#pragma once

namespace lexaro {

// The application object: single instance, the main window for the life of
// the process, and the exit code.
class Application {
public:
    // Returns the process exit code: 1 for a second copy or a failed start.
    int run(int argc, char** argv);
};

}  // namespace lexaro
