#include "docx/ZipLibrary.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "job/MessageSink.h"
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

std::string ZipAndPlace(const ZipLibrary& zip, const std::string& sourcePath,
                        const std::string& packageFolder, const std::string& resultFolder) {
    if (!zip.bound()) return std::string();
    const std::string archive = WithSlash(resultFolder) + "tmp.zip";
    const int created = zip.createZip(archive.c_str());
    zip.addDir(packageFolder.c_str());
    const int closed = zip.closeZip();
    if (created != 0 || closed != 0) {
        std::remove(archive.c_str());
        return std::string();
    }

    const std::string target = WithSlash(resultFolder) + BaseNameOf(sourcePath) + ".docx";
    if (FileExists(target)) {
        const int fd = open(target.c_str(), O_RDWR);
        if (fd < 0 && (errno == EACCES || errno == EPERM || errno == ETXTBSY || errno == EBUSY)) {
            ShowMessage("Lexaro",
                        "\nCan't access, please check whether the file has opened yet!\n"
                        "If it is true, please close the file first");
            std::remove(archive.c_str());
            return std::string();
        }
        if (fd >= 0) close(fd);
        if (std::remove(target.c_str()) != 0) {
            std::remove(archive.c_str());
            return std::string();
        }
    }
    if (std::rename(archive.c_str(), target.c_str()) != 0) {
        std::remove(archive.c_str());
        return std::string();
    }
    return target;
}

}  // namespace lexaro
