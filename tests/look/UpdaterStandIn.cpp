// Stands in for the updater: compares its arguments with the expected ones
// (LOOK_STANDIN_EXPECT, one per line) and writes "ok" or what differed to
// LOOK_STANDIN_OUT.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const char* out = std::getenv("LOOK_STANDIN_OUT");
    const char* expect = std::getenv("LOOK_STANDIN_EXPECT");
    if (!out || !expect) return 2;
    std::vector<std::string> expected;
    std::istringstream lines(expect);
    for (std::string line; std::getline(lines, line);) expected.push_back(line);

    std::ostringstream verdict;
    const int given = argc - 1;
    if (given != static_cast<int>(expected.size())) verdict << "argument count " << given << "\n";
    for (int i = 0; i < given && i < static_cast<int>(expected.size()); ++i)
        if (expected[i] != argv[i + 1])
            verdict << "argument " << i + 1 << " is [" << argv[i + 1] << "] not [" << expected[i] << "]\n";
    const std::string text = verdict.str().empty() ? "ok" : verdict.str();

    const std::string temporary = std::string(out) + ".part";
    {
        std::ofstream file(temporary);
        file << text;
    }
    std::rename(temporary.c_str(), out);  // the test sees the whole verdict or none
    return 0;
}
