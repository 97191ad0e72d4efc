#pragma once

#include <string>

namespace lexaro {

// A conversion's private working folder: a new hidden ".lexaro-XXXXXX"
// folder inside the output folder (so the finished file moves into place on
// one file system), never shared with another conversion, and removed with
// everything in it when this object goes.
class WorkingFolder {
public:
    WorkingFolder() = default;
    ~WorkingFolder() { remove(); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

    // Creates a fresh folder in outputFolder. False (errno set) on failure.
    bool create(const std::string& outputFolder);
    void remove();

    bool exists() const { return !path_.empty(); }
    // The folder, ending with '/'; empty when none exists.
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace lexaro
