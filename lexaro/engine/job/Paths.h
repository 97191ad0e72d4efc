#pragma once

#include <cstddef>
#include <string>

namespace lexaro {

// Folder of the running executable (symlinks resolved), ending with '/'.
std::string AppFolder();

// This program's folder under the user's base folder that the XDG variable
// names (an absolute path), else under $HOME/homeFallback; ends with '/',
// empty without either.
std::string UserFolder(const char* xdgVariable, const char* homeFallback);

// The folder with exactly one trailing '/' added when it has none.
std::string WithSlash(const std::string& folder);
// The folder without one trailing '/'.
std::string WithoutSlash(const std::string& folder);

// Text after the last '/'.
std::string FileNameOf(const std::string& path);
// Text before the last '/' (empty when there is none).
std::string FolderOf(const std::string& path);
// File name up to, not including, its last dot; the whole name without a dot.
std::string BaseNameOf(const std::string& path);

bool FileExists(const std::string& path);
bool IsDirectory(const std::string& path);
// Reads the whole file at path into bytes. False (bytes cleared) when it
// cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& bytes);
// Reads the open file to its end into bytes. False (bytes cleared) on a read
// error or when it holds more than maxBytes.
bool ReadAllFrom(int fd, std::string& bytes, std::size_t maxBytes = static_cast<std::size_t>(-1));
// Writes all size bytes, retrying after signals. False on any error.
bool WriteAll(int fd, const void* data, std::size_t size);

// Creates the folder and all missing parents. True when it exists afterwards.
bool MakeDirs(const std::string& folder);

// Removes a folder tree depth first; stops at the first entry that cannot be
// deleted. True when the folder itself was removed.
bool DeleteTree(const std::string& folder);

// Copies a file, replacing the target through a temporary name so that a
// failed copy never leaves a truncated file under the target's name.
bool CopyFileReplacing(const std::string& from, const std::string& to);

// Gives the file at from a second name to, replacing a file of that name: a
// hard link, or on a file system without them a plain copy. Nothing is
// flushed to disk: for files that are about to be packed.
bool LinkFileReplacing(const std::string& from, const std::string& to);

}  // namespace lexaro
