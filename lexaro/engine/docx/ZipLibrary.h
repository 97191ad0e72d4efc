#pragma once

#include <string>

#include "kelpra.h"

namespace lexaro {

// libkelpra.so, loaded by file name from the application folder, and its
// three entry points bound by name.
struct ZipLibrary {
    void* handle = nullptr;
    CreateZipFn createZip = nullptr;
    AddDirFn addDir = nullptr;
    CloseZipFn closeZip = nullptr;

    bool bound() const { return handle && createZip && addDir && closeZip; }
};

constexpr const char* kZipLibraryFile = "libkelpra.so";
constexpr const char* kZipLibraryMissingText = "Can't load Kelpra.dll! \nProgram will exit! ";

// Loads the library from appFolder. False when it or an entry point is missing.
bool BindZipLibrary(const std::string& appFolder, ZipLibrary& zip);
void UnbindZipLibrary(ZipLibrary& zip);

// Zips packageFolder into a new archive at archivePath, written once and
// flushed to disk. False, with no archive left, when any part failed.
bool ZipPackage(const ZipLibrary& zip, const std::string& packageFolder, const std::string& archivePath);

}  // namespace lexaro
