#pragma once

namespace lexaro {

// A paragraph's vertical spacing, twips: empty paragraphs of exact height
// ahead of it (gapTwips in all, for space beyond the schema's largest space
// before), its space before and its exact line height.
struct LineSpacing {
    int gapTwips = 0;
    int beforeTwips = 0;
    int lineTwips = 0;
};

// twips: the most space before the schema allows, and the most one gap
// paragraph is given.
constexpr int kMostBeforeTwips = 31680;

// Where a reader puts the baseline of a line of exact height: four fifths of
// the height below the line's top, in whole twips (measured on LibreOffice
// for every font; Word is close to it).
int ReaderAscentTwips(int lineTwips);

// Stacks the paragraphs of one column from its top down so that each line's
// baseline lands where the PDF has it: the space before and the exact height
// of every line follow from the baseline and from where the previous line
// ends, so rounding never accumulates. Positions are twips from the page's
// top. No line ends below the limit (the page's height less some room), so
// a column never grows past its page.
class LineStack {
public:
    static constexpr int kNoNextLine = -1;

    LineStack(int topTwips, int limitTwips) : bottom_(topTwips), limit_(limitTwips) {}

    // A line whose baseline lies at baselineTwips, heightTwips above it to its
    // highest glyph top; nextBaselineTwips is the baseline of the line below
    // in the same column (kNoNextLine for none): a line is never taller than
    // the distance to its neighbours' baselines, so lines that overlap
    // (fractions, labels) share the room instead of stacking.
    LineSpacing place(int baselineTwips, int heightTwips, int nextBaselineTwips = kNoNextLine);
    // An empty paragraph of exact height (a column break's).
    void skip(int twips);
    int bottom() const { return bottom_; }
    int limit() const { return limit_; }

private:
    int bottom_;
    int limit_;
};

}  // namespace lexaro
