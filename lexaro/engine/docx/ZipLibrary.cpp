#include "docx/ZipLibrary.h"

#include <dlfcn.h>

#include <cstdio>

#include "job/Paths.h"

namespace lexaro {

bool BindZipLibrary(const std::string& appFolder, ZipLibrary& zip) {
    UnbindZipLibrary(zip);
    const std::string path = WithSlash(appFolder) + kZipLibraryFile;
    zip.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!zip.handle) return false;
    zip.createZip = reinterpret_cast<CreateZipFn>(dlsym(zip.handle, "CreateZip_kr"));
    zip.addDir = reinterpret_cast<AddDirFn>(dlsym(zip.handle, "AddDir_kr"));
    zip.closeZip = reinterpret_cast<CloseZipFn>(dlsym(zip.handle, "CloseZip_kr"));
    if (zip.bound()) return true;
    UnbindZipLibrary(zip);
    return false;
}

void UnbindZipLibrary(ZipLibrary& zip) {
    if (zip.handle) dlclose(zip.handle);
    zip = ZipLibrary();
}

bool ZipPackage(const ZipLibrary& zip, const std::string& packageFolder, const std::string& archivePath) {
    if (!zip.bound()) return false;
    const bool created = zip.createZip(archivePath.c_str()) == 0;
    const bool added = created && zip.addDir(packageFolder.c_str()) == 0;
    // Closed in any case: the archive must not stay open in this thread.
    const bool closed = zip.closeZip() == 0;
    if (created && added && closed) return true;
    std::remove(archivePath.c_str());
    return false;
}

}  // namespace lexaro
