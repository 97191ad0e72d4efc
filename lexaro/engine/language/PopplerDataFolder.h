#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

#include "language/DataLayout.h"
#include "language/XpdfConfig.h"

namespace lexaro {

// Poppler takes its language data only as one folder in its own layout
// (cidToUnicode/<collection>, unicodeMap/<encoding>, nameToUnicode/<file>,
// cMap/<collection>/<CMap>; every cMap/ subfolder is also searched for
// ToUnicode CMaps). This presents what an Xpdf-style configuration names as
// such a folder of symbolic links: one shared through the user's cache
// folder when one is given (see CachedDataFolder), else a temporary folder of
// this process. An empty configuration gives an empty folder, so that
// Poppler's built-in default (/usr/share/poppler) never stands in for data we
// did not name.
//
// The folder is rebuilt only when the configuration changes; a temporary one
// is removed when the process ends. Not thread-safe: the caller serialises.
class PopplerDataFolder {
public:
    PopplerDataFolder() = default;
    // Shares folders under cacheRoot; a temporary folder where that fails.
    explicit PopplerDataFolder(std::string cacheRoot) : cacheRoot_(std::move(cacheRoot)) {}
    ~PopplerDataFolder();
    PopplerDataFolder(const PopplerDataFolder&) = delete;
    PopplerDataFolder& operator=(const PopplerDataFolder&) = delete;

    // The data folder for config (ending with '/'), built or reused; empty
    // when no folder could be made. A folder given out before stays in place
    // until discardPrevious, so it can be swapped out while still in use.
    std::string prepare(const XpdfConfig& config);
    // Removes the temporary folders replaced by the last prepare.
    void discardPrevious();
    // Removes this process's whole temporary folder (a process that ends
    // without running destructors calls it first); shared ones stay.
    void remove();

    // One link of the layout: path inside the folder, target.
    using Link = DataLink;
    static std::vector<Link> layoutOf(const XpdfConfig& config);

private:
    bool ensureRoot();
    std::string buildTemporary(const std::vector<Link>& layout);
    std::string cacheRoot_;
    std::string root_;     // per-process temporary folder, ending with '/'
    std::string current_;  // folder of the current layout, ending with '/'
    bool currentShared_ = false;
    std::vector<Link> currentLayout_;
    std::vector<std::string> previous_;
    unsigned serial_ = 0;
    pid_t owner_ = 0;
};

// The process's instance, used by ResetGlobalParams: sharing its folders
// through the user's cache folder.
PopplerDataFolder& ProcessPopplerDataFolder();

}  // namespace lexaro
