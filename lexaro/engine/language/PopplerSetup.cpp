#include "language/PopplerSetup.h"

#include <Error.h>
#include <GlobalParams.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "language/PopplerDataFolder.h"
#include "language/XpdfConfig.h"

namespace lexaro {

namespace {

void OnPopplerError(ErrorCategory, Goffset pos, const char* msg) {
    static const bool show = std::getenv("LEXARO_POPPLER_ERRORS") != nullptr;
    if (show) std::fprintf(stderr, "poppler (%lld): %s\n", static_cast<long long>(pos), msg);
}

}  // namespace

std::shared_mutex& GlobalParamsMutex() {
    static std::shared_mutex mutex;
    return mutex;
}

void ResetGlobalParams(const std::string& configPath) {
    const XpdfConfig config = ReadXpdfConfig(configPath);
    std::unique_lock<std::shared_mutex> lock(GlobalParamsMutex());
    PopplerDataFolder& data = ProcessPopplerDataFolder();
    const std::string folder = data.prepare(config);
    // Without a folder of our own Poppler would read its built-in default;
    // a folder that does not exist gives it no language data at all.
    globalParams = std::make_unique<GlobalParams>(folder.empty() ? "/nonexistent/" : folder.c_str());
    if (!config.textEncoding.empty()) globalParams->setTextEncoding(config.textEncoding.c_str());
    data.discardPrevious();
}

void EnsureGlobalParams() {
    std::unique_lock<std::shared_mutex> lock(GlobalParamsMutex());
    if (!globalParams) globalParams = std::make_unique<GlobalParams>();
}

void RoutePopplerErrors() { setErrorCallback(&OnPopplerError); }

}  // namespace lexaro
