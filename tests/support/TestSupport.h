// Small helpers shared by the engine tests.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <minizip/unzip.h>

#include "job/Paths.h"

namespace testsupport {

// A fresh folder below the temporary folder, removed with its contents.
class TempDir {
public:
    TempDir() {
        std::string pattern = "/tmp/lexaro-test-XXXXXX";
        if (mkdtemp(&pattern[0])) path_ = pattern;
    }
    ~TempDir() {
        if (!path_.empty()) std::system(("rm -rf '" + path_ + "'").c_str());
    }
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteFile(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary);
    out << data;
}

// Names of the entries of a folder (not recursive), sorted.
inline std::vector<std::string> ListFolder(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Entry name to contents, in archive order kept in names.
struct ZipContents {
    std::vector<std::string> names;
    std::map<std::string, std::string> data;
    bool ok = false;
};

inline ZipContents ReadZip(const std::string& path) {
    ZipContents result;
    unzFile zf = unzOpen(path.c_str());
    if (!zf) return result;
    for (int r = unzGoToFirstFile(zf); r == UNZ_OK; r = unzGoToNextFile(zf)) {
        char name[1024];
        unz_file_info info;
        if (unzGetCurrentFileInfo(zf, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) break;
        std::string content(info.uncompressed_size, '\0');
        if (unzOpenCurrentFile(zf) != UNZ_OK) break;
        const int n = content.empty() ? 0 : unzReadCurrentFile(zf, &content[0], static_cast<unsigned>(content.size()));
        unzCloseCurrentFile(zf);
        if (n < 0) break;
        result.names.push_back(name);
        result.data[name] = content;
    }
    result.ok = unzClose(zf) == UNZ_OK;
    return result;
}

// Runs a command; its exit status.
inline int Run(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testsupport
