#pragma once

#include <cstddef>
#include <vector>

#include "docx/AdvanceCompensation.h"
#include "docx/RunStyle.h"
#include "docx/RunWriter.h"
#include "text/CharRecord.h"

namespace lexaro {

// Sets the spacing of a line's glyphs from the Word font's advances, so that
// each run ends where the PDF's next glyph starts: styles[k] and links[k]
// belong to records[glyphs[k]], left to right on an upright line (both may
// be longer than glyphs). Glyphs whose font has no installed face keep their
// spacing; compensated[k] tells whether glyph k's was set. Its buffers serve
// line after line.
class AdvanceCompensator {
public:
    void compensate(const std::vector<CharRecord>& records, const std::vector<std::size_t>& glyphs,
                    const std::vector<const RunLink*>& links, std::vector<RunStyle>& styles,
                    std::vector<bool>& compensated);
    // The same, told which styles the caller copied from the glyph before
    // (copied[k] != 0: styles[k] equals styles[k - 1]), which spares
    // comparing them and looking up their face again.
    void compensate(const std::vector<CharRecord>& records, const std::vector<std::size_t>& glyphs,
                    const std::vector<const RunLink*>& links, std::vector<RunStyle>& styles,
                    std::vector<bool>& compensated, const std::vector<char>& copied);

private:
    struct LaidGlyph {
        bool writes = false;   // has text
        bool faced = false;    // its font has a face
        bool blank = false;    // white space only
        int characters = 0;
        double wordTwips = 0;  // its text's advance in the Word font, twentieths of a point
    };
    void flush(std::vector<RunStyle>& styles, std::vector<bool>& compensated);

    std::vector<LaidGlyph> laid_;
    std::vector<std::size_t> next_;
    std::vector<CompensatedGlyph> items_;
    std::vector<std::size_t> itemGlyph_;
    std::vector<int> spacing_;
};

}  // namespace lexaro
