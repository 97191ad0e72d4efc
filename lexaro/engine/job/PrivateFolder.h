#pragma once

#include <string>

namespace lexaro {

// A folder of this user's, not a link, that nobody else can enter or write:
// what is kept there across processes can be trusted as this user's own.
bool IsPrivateFolder(const std::string& path);

// Creates the folder (mode 0700) when missing; true when it is private.
bool EnsurePrivateFolder(const std::string& path);

}  // namespace lexaro
