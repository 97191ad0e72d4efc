#pragma once

#include <string>
#include <vector>

namespace lexaro {

// Longest file name most Linux file systems take, in bytes.
constexpr std::size_t kMaxFileNameBytes = 255;

// The base name cut at a UTF-8 character boundary to at most maxBytes bytes;
// an empty base name becomes "document".
std::string FitBaseName(const std::string& base, std::size_t maxBytes);

// "<base><suffix>.docx", or "<base><suffix> (n).docx" for attempt n >= 2,
// with the base cut so the whole name fits kMaxFileNameBytes.
std::string OutputFileName(const std::string& base, const std::string& suffix, int attempt);

// The name note of a file stopped after the first `done` entries of its page
// list, in a document of pageCount pages: " (pages 1-83 of 300)" when they
// run in order from their first, " (page 4 of 300)" for one, else
// " (5 of 12 selected pages)".
std::string PartialNameNote(const std::vector<int>& pages, std::size_t done, int pageCount);

// Gives the finished file at tempPath (in folder's file system) the first
// free output name in folder, never replacing an existing file, and makes
// the new name durable. The placed path, or empty (errno set) on failure.
std::string PlaceExclusively(const std::string& tempPath, const std::string& folder, const std::string& base,
                             const std::string& suffix);

}  // namespace lexaro
