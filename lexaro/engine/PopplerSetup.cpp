#include "PopplerSetup.h"

#include <Error.h>
#include <GlobalParams.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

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

void ResetGlobalParams(const std::string& /*configPath*/) {
    std::unique_lock<std::shared_mutex> lock(GlobalParamsMutex());
    globalParams = std::make_unique<GlobalParams>();
}

void EnsureGlobalParams() {
    std::unique_lock<std::shared_mutex> lock(GlobalParamsMutex());
    if (!globalParams) globalParams = std::make_unique<GlobalParams>();
}

void RoutePopplerErrors() { setErrorCallback(&OnPopplerError); }

}  // namespace lexaro
