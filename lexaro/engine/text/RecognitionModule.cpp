#include "text/RecognitionModule.h"

#include <dlfcn.h>

#include <mutex>

#include "job/Paths.h"

namespace lexaro {

NewRecognitionEngineFn OpenRecognitionModule(const std::string& path, std::string& error) {
    // A full path: the module comes from the program's own folder only,
    // never from a search path.
    void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        error = "the text recognition module could not be loaded (" + std::string(why ? why : path) + ")";
        return nullptr;
    }
    auto entry = reinterpret_cast<NewRecognitionEngineFn>(dlsym(handle, kNewRecognitionEngineSymbol));
    if (!entry) {
        dlclose(handle);
        error = "the text recognition module " + path + " is not one of this program";
        return nullptr;
    }
    // Open for the life of the process: engines made by it may live as long.
    return entry;
}

NewRecognitionEngineFn LoadRecognitionModule(std::string& error, const std::string& folder) {
    static std::once_flag once;
    static NewRecognitionEngineFn entry = nullptr;
    static std::string loadError;
    std::call_once(once, [&folder] {
        const std::string path = WithSlash(folder.empty() ? AppFolder() : folder) + kRecognitionModuleFile;
        entry = OpenRecognitionModule(path, loadError);
    });
    if (!entry) error = loadError;
    return entry;
}

}  // namespace lexaro
