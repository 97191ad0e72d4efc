#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace lexaro {

// One symbolic link of a Poppler data folder: path inside the folder, target.
using DataLink = std::pair<std::string, std::string>;

enum class LayoutBuild { Failed, Partial, Complete };

// Makes Poppler's four subfolders and the links inside folder (which exists).
// Partial when a link could not be made (it is left out); Failed when a
// subfolder could not be.
LayoutBuild BuildLayoutFolder(const std::string& folder, const std::vector<DataLink>& layout);

// The folders of the layout, relative to its root: the four subfolders and
// every folder that holds a link, sorted.
std::set<std::string> LayoutFolders(const std::vector<DataLink>& layout);

// Whether folder holds the four subfolders and every link of the layout,
// each pointing where the layout says.
bool LayoutFolderMatches(const std::string& folder, const std::vector<DataLink>& layout);

}  // namespace lexaro
