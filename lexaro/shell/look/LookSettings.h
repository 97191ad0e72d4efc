#pragma once

#include <QString>

namespace lexaro {

// Product constants shared by the About box and the updater launch.
inline constexpr const char* kProductVersion = "2.8.0.1";
inline constexpr const char* kProductName = "Lexaro";
inline constexpr const char* kUpdaterProgram = "vantrel";
inline constexpr const char* kManifestName = "App_Update.xml";
inline constexpr const char* kUpdaterProductName = "Lexaro for windows";

// The maker's addresses. Built-in defaults; an optional read-only file
// "lexaro.conf" in the application folder (INI, group [Links]) overrides any
// of them, so a distributor can point them elsewhere without a rebuild.
struct LinkSettings {
    QString releaseBaseUrl = "https://www.velmora.com/release/lexaro-windows/";
    QString supportAddress = "support@velmora.com";
    QString productSite = "www.velmora.com/lexaro";
    QString followUsPage = "https://www.facebook.com/velmorasoftware";
    QString logoLink = "https://www.velmora.com";

    // Defaults, overridden by <folder>lexaro.conf when present.
    static LinkSettings load(const QString& appFolder);
    // Same, for the running program's folder.
    static LinkSettings load();
};

}  // namespace lexaro
