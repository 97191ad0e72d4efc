#pragma once
// Helpers for tests that run the text device over fixture pages.

#include <PDFDoc.h>
#include <goo/GooString.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "text/CharRecord.h"
#include "language/PopplerSetup.h"
#include "text/TextDevice.h"

namespace lexaro_test {

inline std::string Fixture(const std::string& name) { return std::string(LEXARO_FIXTURES) + name; }

// The records of one page of a fixture, as the job's display call makes them.
inline std::vector<lexaro::CharRecord> CollectPage(const std::string& pdf, int page, bool keepTinyChars = false) {
    lexaro::RoutePopplerErrors();
    lexaro::EnsureGlobalParams();
    PDFDoc doc(std::make_unique<GooString>(pdf));
    if (!doc.isOk()) return {};
    lexaro::TextDevice dev;
    dev.setKeepTinyChars(keepTinyChars);
    doc.displayPages(&dev, page, page, 72, 72, 0, false, true, false);
    return dev.records();
}

// Output of a command, or "" when it cannot run.
inline std::string CommandOutput(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

inline std::string WithoutWhiteSpace(const std::string& text) {
    std::string out;
    for (unsigned char c : text)
        if (c > ' ') out += static_cast<char>(c);
    return out;
}

}  // namespace lexaro_test
