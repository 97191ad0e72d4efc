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

// Serialises the set-up itself (the data folder, the record of what the
// parameters were made from); the documents' lock is taken only to swap.
std::mutex& SetupMutex() {
    static std::mutex mutex;
    return mutex;
}

// What the current global parameters were made from; empty when they came
// from EnsureGlobalParams or do not exist.
std::string& CurrentParamsKey() {
    static std::string key;
    return key;
}

}  // namespace

std::shared_mutex& GlobalParamsMutex() {
    static std::shared_mutex mutex;
    return mutex;
}

void ResetGlobalParams(const std::string& configPath) {
    const XpdfConfig config = ReadXpdfConfig(configPath);
    std::lock_guard<std::mutex> setup(SetupMutex());
    PopplerDataFolder& data = ProcessPopplerDataFolder();
    const std::string folder = data.prepare(config);
    const std::string key = "folder=" + folder + "\nencoding=" + config.textEncoding;
    if (globalParams && key == CurrentParamsKey()) return;
    std::unique_lock<std::shared_mutex> lock(GlobalParamsMutex());
    // Without a folder of our own Poppler would read its built-in default;
    // a folder that does not exist gives it no language data at all.
    globalParams = std::make_unique<GlobalParams>(folder.empty() ? "/nonexistent/" : folder.c_str());
    if (!config.textEncoding.empty()) globalParams->setTextEncoding(config.textEncoding.c_str());
    CurrentParamsKey() = key;
    data.discardPrevious();
}

void EnsureGlobalParams() {
    std::lock_guard<std::mutex> setup(SetupMutex());
    if (globalParams) return;
    std::unique_lock<std::shared_mutex> lock(GlobalParamsMutex());
    globalParams = std::make_unique<GlobalParams>();
    CurrentParamsKey().clear();
}

void RoutePopplerErrors() { setErrorCallback(&OnPopplerError); }

}  // namespace lexaro
