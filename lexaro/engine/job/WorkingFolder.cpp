#include "job/WorkingFolder.h"

#include <stdlib.h>

#include <vector>

#include "job/Paths.h"

namespace lexaro {

bool WorkingFolder::create(const std::string& outputFolder) {
    remove();
    const std::string pattern = WithSlash(outputFolder) + ".lexaro-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data())) return false;
    path_ = WithSlash(name.data());
    return true;
}

void WorkingFolder::remove() {
    if (path_.empty()) return;
    DeleteTree(path_);
    path_.clear();
}

}  // namespace lexaro
