#pragma once

#include <OutputDev.h>

#include <vector>

#include "CharRecord.h"

namespace lexaro {

// Collects the glyphs of a page as CharRecords.
class TextOutputDev : public OutputDev {
public:
    TextOutputDev() = default;

    bool isOk() const { return true; }
    bool upsideDown() override { return true; }
    bool useDrawChar() override { return true; }
    bool interpretType3Chars() override { return false; }

    std::vector<CharRecord>& records() { return records_; }
    void clearPage() { records_.clear(); }

private:
    std::vector<CharRecord> records_;
};

}  // namespace lexaro
