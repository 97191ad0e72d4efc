#pragma once

#include <cstddef>
#include <vector>

#include "layout/PageLayout.h"

namespace lexaro {

// Finds side-by-side text blocks among a page's sorted lines, publishes their
// column rectangles on each section's owner line and marks where sections
// start.
class ColumnDetector {
public:
    ColumnDetector(const std::vector<CharRecord>& records, std::vector<TextLine>& lines)
        : records_(records), lines_(lines) {}

    void detect();

private:
    const CharRecord& head(std::size_t i) const { return records_[lines_[i].glyphs.front()]; }
    ColumnRect lineRect(std::size_t i);
    bool overlapHorizontally(std::size_t a, std::size_t b);
    bool verticallyApart(std::size_t a, std::size_t b);
    bool sideBySide(std::size_t a, std::size_t b) { return !verticallyApart(a, b) && !overlapHorizontally(a, b); }
    int overlapCount(const ColumnRect& t, const std::vector<ColumnRect>& list) const;
    bool conflicts(const std::vector<ColumnRect>& p, const std::vector<ColumnRect>& q) const;

    void scanSideBySide(std::size_t a);
    bool checkSectionBreak(std::size_t a, std::size_t c);
    void publishColumns();
    void addRect(const ColumnRect& rect);
    void mergeRect(const ColumnRect& t);
    void closeSection(std::size_t l);
    void closeOwnerSection();
    void placeLine(std::size_t l);
    void placeLineOrBreakSection(std::size_t l);

    const std::vector<CharRecord>& records_;
    std::vector<TextLine>& lines_;
    std::vector<ColumnRect> rects_;  // R: the open section's rectangles
    static constexpr std::size_t kNoOwner = static_cast<std::size_t>(-1);
    std::size_t owner_ = kNoOwner;  // G: the open section's owner line
};

bool RectsOverlap(const ColumnRect& p, const ColumnRect& t);

}  // namespace lexaro
