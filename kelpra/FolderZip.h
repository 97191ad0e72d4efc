#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "EntryDeflater.h"

namespace kelpra {

// One archive being written from the files of folder trees. Every failure
// is remembered: a failed archive closes with -1 and is removed, so a caller
// never keeps a zip that silently lacks a file.
class FolderZip {
public:
    explicit FolderZip(const std::string& zipPath);
    // Closes the archive when the caller did not (a failure removes it).
    ~FolderZip();
    FolderZip(const FolderZip&) = delete;
    FolderZip& operator=(const FolderZip&) = delete;

    bool isOpen() const { return handle_ != nullptr; }
    // Adds every non-hidden regular file below folder. 0, or -1 on any failure.
    int addDir(const std::string& folder);
    // Writes the central directory, flushes the file to disk and releases the
    // archive whatever happens. 0, or -1 when anything failed since opening.
    int close();

private:
    bool walk(const std::string& folder);
    bool addFile(const std::string& path);
    // Deflates the file into the open entry; its length and CRC-32 come back.
    bool copyInto(const std::string& path, uint64_t& size, uint32_t& crc);

    std::string zipPath_;
    // Every entry carries the time the archive was opened, in local time as
    // zip readers show it (an all-zero date is day 0 of 1980, not a date).
    std::tm entryTime_{};
    void* handle_ = nullptr;  // minizip zipFile
    std::string baseFolder_;
    bool failed_ = false;
    EntryDeflater deflater_;
};

}  // namespace kelpra
