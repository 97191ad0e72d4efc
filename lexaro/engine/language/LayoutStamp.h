#pragma once

#include <functional>
#include <string>
#include <vector>

#include "language/DataLayout.h"

namespace lexaro {

// A shared data folder is reused by every process, so each checks that it
// still holds its layout; reading back every link is most of a short
// conversion's set-up. The stamp makes that check once for many processes.
//
// It records, for every folder of the layout (the four subfolders and the
// folders holding links), the inode and the time of the last change of the
// folder's entries (ctime), taken before a full check that passed. Adding,
// removing, renaming or retargeting a link (a link cannot be changed in
// place) changes its folder's ctime to the time of the change, and a folder
// put in another's place has another inode. The ctime is set by the kernel
// only; nobody can set it back. So while every folder still shows what the
// stamp recorded, no entry has changed since the check. Only times strictly
// before the stamp's own start (its file's ctime, from the same clock) are
// recorded: a change in the same clock tick as the check could not be told
// apart, and such a folder gets no stamp until a later check.
//
// The stamp sits in the folder as kStampName; anything wrong with it (gone,
// cut short, other folders, other values) only means the full check.
extern const char kStampName[];

// Whether folder's stamp vouches for every folder of layout as it is now.
bool LayoutStampHolds(const std::string& folder, const std::vector<DataLink>& layout);

// Runs check (the full check of folder) and, when it passes, stamps the
// folder with the state its folders were in before check began. Returns
// check's answer; a stamp that cannot be written is left out.
bool CheckAndStamp(const std::string& folder, const std::vector<DataLink>& layout,
                   const std::function<bool()>& check);

}  // namespace lexaro
