#pragma once

#include <string>
#include <vector>

#include "language/DataLayout.h"

namespace lexaro {

// The user's cache folder for this program ($XDG_CACHE_HOME/lexaro/, by
// default ~/.cache/lexaro/), ending with '/'; empty without a home folder.
std::string UserCacheFolder();

// A data folder in the layout's own name under cacheRoot/poppler-data/,
// shared by every process of this user that asks for the same layout, so
// that none pays for making and removing the links: reused when it holds the
// layout, else built under a temporary name and renamed into place, so that
// no process ever sees half a folder (a damaged one is replaced the same way).
// Empty, with nothing left behind, when cacheRoot or poppler-data/ is not a
// real folder of this user's that only this user can enter, or the folder
// cannot be built whole. Ends with '/'.
std::string CachedDataFolder(const std::string& cacheRoot, const std::vector<DataLink>& layout);

// The name the layout's folder gets: a hash of every link and target.
std::string LayoutFolderName(const std::vector<DataLink>& layout);

}  // namespace lexaro
