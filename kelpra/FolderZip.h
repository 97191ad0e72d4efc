#pragma once

#include <string>

namespace kelpra {

// The one archive a process writes at a time.
class CFolderZip {
public:
    explicit CFolderZip(const std::string& zipPath);
    ~CFolderZip();
    CFolderZip(const CFolderZip&) = delete;
    CFolderZip& operator=(const CFolderZip&) = delete;

    bool isOpen() const { return handle_ != nullptr; }
    void addDir(const std::string& folder);
    int close();

private:
    void walk(const std::string& folder);
    int addFile(const std::string& path);

    void* handle_ = nullptr;  // minizip zipFile
    std::string baseFolder_;
};

}  // namespace kelpra
