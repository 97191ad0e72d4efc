#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "job/EmbeddedData.h"

namespace lexaro {

// The stored language-support files (CJK CMaps, cidToUnicode, unicodeMap and
// nameToUnicode files, and the configuration CMAP/cmapfile), in the order they
// are written; names are relative to the folder that receives CMAP/.
extern const EmbeddedFile LanguageFiles[];
extern const std::size_t LanguageFilesCount;

// Id of the configuration file, written last.
constexpr int kLanguageConfigId = 364;

// Writes the whole set under <folder>CMAP/ when both probe files (the first
// and the last file written) are missing; otherwise writes nothing. Failures
// are silent and skip the file.
void ExtractLanguageFiles(const std::string& folder);

// Writes one stored file to path, creating missing folders. Silent on failure.
void WriteMapFile(const std::string& path, int id);

// The full paths ExtractLanguageFiles writes, in order.
std::vector<std::string> LanguageFilePaths(const std::string& folder);

// The folder that holds (or receives) CMAP/: the application folder when the
// set is shipped there whole, else the user's cache folder
// ($XDG_CACHE_HOME/lexaro/, by default ~/.cache/lexaro/, made 0700; empty
// when the user has no home or that folder is not private to the user).
// Nothing is ever written into the application folder.
std::string LanguageDataFolder(const std::string& appFolder);
// The configuration path a conversion hands to the job:
// LanguageDataFolder(appFolder) + "CMAP/cmapfile", or empty (Poppler's own
// data is used then).
std::string LanguageConfigPath(const std::string& appFolder);

// Entry points for the programs. At start, StartLanguageExtraction runs
// ExtractLanguageFiles(LanguageDataFolder(appFolder)) on a detached worker
// thread and returns at once; when the set's configuration is already there
// (it is written last) it starts nothing. Before a conversion opens its first document,
// WaitForLanguageFiles waits for that extraction to finish, for at most
// timeout; it returns true when no extraction is running (finished, or never
// started). ConvertJob::open calls it with kLanguageWait.
void StartLanguageExtraction(const std::string& appFolder);
bool WaitForLanguageFiles(std::chrono::milliseconds timeout);

constexpr std::chrono::milliseconds kLanguageWait{5000};

}  // namespace lexaro
