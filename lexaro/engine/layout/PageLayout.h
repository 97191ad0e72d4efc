#pragma once

#include <cstddef>
#include <vector>

#include "text/CharRecord.h"

namespace lexaro {

// A text line: indices into the page's record list, left to right. The
// line's own values live on its first record.
using TextLine = std::vector<std::size_t>;
// A column: indices into the page's line list, top to bottom.
using TextColumn = std::vector<std::size_t>;
// A section: its non-empty columns, left to right.
using TextSection = std::vector<TextColumn>;

struct PageLayout {
    std::vector<TextLine> lines;  // sorted by top
    std::vector<TextSection> sections;
};

// Groups a page's records into lines, columns and sections and annotates the
// records; space records are appended to the list.
PageLayout LayoutPage(std::vector<CharRecord>& records);

// The steps of LayoutPage, in their order.
std::vector<TextLine> BuildLines(std::vector<CharRecord>& records);
void SortLines(std::vector<CharRecord>& records, std::vector<TextLine>& lines);
void MeasureLines(std::vector<CharRecord>& records, const std::vector<TextLine>& lines);
void DetectColumns(std::vector<CharRecord>& records, const std::vector<TextLine>& lines);
void FillLineGaps(std::vector<CharRecord>& records, std::vector<TextLine>& lines);
std::vector<TextSection> BuildSections(std::vector<CharRecord>& records, const std::vector<TextLine>& lines);
void LinkPreviousLines(std::vector<CharRecord>& records, const std::vector<TextLine>& lines,
                       const std::vector<TextSection>& sections);

}  // namespace lexaro
