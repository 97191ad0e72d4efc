#pragma once

#include <string>
#include <utility>
#include <vector>

namespace lexaro {

// The language-support commands of an Xpdf-family configuration file, with
// every path resolved to an existing absolute path (entries whose file or
// folder cannot be found are dropped). Other commands are ignored.
struct XpdfConfig {
    std::string textEncoding;                                     // empty: not set
    std::vector<std::pair<std::string, std::string>> cidToUnicode;  // collection, file
    std::vector<std::pair<std::string, std::string>> unicodeMaps;   // encoding, file
    std::vector<std::pair<std::string, std::string>> cMapDirs;      // collection, folder
    std::vector<std::string> toUnicodeDirs;
    std::vector<std::string> nameToUnicode;

    bool operator==(const XpdfConfig& other) const;
};

// Reads the configuration at path; a missing or unreadable file gives an
// empty configuration.
XpdfConfig ReadXpdfConfig(const std::string& path);
// Parses configuration text; relative paths are taken against configFolder.
XpdfConfig ParseXpdfConfig(const std::string& text, const std::string& configFolder);

// Splits one line into its fields: separated by blanks or tabs, a field in
// double quotes may hold blanks. A line whose first field starts with '#'
// (a comment, or a commented-out command) yields nothing.
std::vector<std::string> ConfigLineFields(const std::string& line);

// Finds the existing file or folder a configuration path names. A relative
// path is taken against the configuration's folder, then against its parent
// (the shipped configuration names its files as ./cmap/... from the folder
// that holds CMAP/); never against the current directory. A name that does
// not exist as spelled matches an entry that differs only in letter case, so
// ./cmap/ finds CMAP/. Empty when nothing matches.
std::string ResolveConfigPath(const std::string& configFolder, const std::string& path);

}  // namespace lexaro
