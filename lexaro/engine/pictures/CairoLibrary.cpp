#include "pictures/CairoLibrary.h"

#include <Error.h>

#include <dlfcn.h>

#include <mutex>

namespace lexaro {

namespace {

CairoLibrary gCairo;
bool gCairoLoaded = false;

}  // namespace

bool OpenCairoLibrary(const char* soname, CairoLibrary& table) {
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) return false;
    CairoLibrary loaded;
    bool complete = true;
#define LEXARO_CAIRO_LOOKUP(name)                                                              \
    loaded.name = reinterpret_cast<decltype(loaded.name)>(dlsym(handle, "cairo_" #name)); \
    complete = complete && loaded.name;
    LEXARO_CAIRO_FUNCTIONS(LEXARO_CAIRO_LOOKUP)
#undef LEXARO_CAIRO_LOOKUP
    if (!complete) {
        dlclose(handle);
        return false;
    }
    // The handle stays open for the life of the process: surfaces outlive any one caller.
    table = loaded;
    return true;
}

const CairoLibrary* LoadCairo(const char* soname) {
    static std::once_flag once;
    std::call_once(once, [soname] {
        gCairoLoaded = OpenCairoLibrary(soname, gCairo);
        if (!gCairoLoaded) error(errInternal, -1, "Cannot load {0:s}: pictures that need it are left out", soname);
    });
    return gCairoLoaded ? &gCairo : nullptr;
}

const CairoLibrary& Cairo() { return gCairo; }

}  // namespace lexaro
