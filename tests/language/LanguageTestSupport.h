#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "job/Paths.h"

namespace lexaro_test {

// A fresh folder under $TMPDIR, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = lexaro::WithSlash(tmp && *tmp ? tmp : "/tmp") + "lexaro-language-test-XXXXXX";
        if (mkdtemp(&pattern[0])) path_ = lexaro::WithSlash(pattern);
    }
    ~TempFolder() {
        if (path_.empty()) return;
        chmod(path_.c_str(), 0755);
        lexaro::DeleteTree(path_);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }  // ends with '/'

private:
    std::string path_;
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    lexaro::MakeDirs(lexaro::FolderOf(path));
    std::ofstream(path, std::ios::binary) << bytes;
}

// Every file and symlink below folder, as paths relative to it.
inline void ListTree(const std::string& folder, const std::string& prefix, std::set<std::string>& out) {
    DIR* dir = opendir((folder + prefix).c_str());
    if (!dir) return;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat st;
        if (lstat((folder + prefix + name).c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode))
            ListTree(folder, prefix + name + "/", out);
        else
            out.insert(prefix + name);
    }
    closedir(dir);
}

inline std::set<std::string> TreeOf(const std::string& folder) {
    std::set<std::string> files;
    ListTree(lexaro::WithSlash(folder), "", files);
    return files;
}

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (had_)
            setenv(name_.c_str(), old_.c_str(), 1);
        else
            unsetenv(name_.c_str());
    }

private:
    std::string name_, old_;
    bool had_ = false;
};

}  // namespace lexaro_test
