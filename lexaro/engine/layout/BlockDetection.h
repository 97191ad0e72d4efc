#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "layout/PageLayout.h"
#include "text/CharRecord.h"

namespace lexaro {

enum class BlockKind {
    Paragraph,
    Heading,   // stands out by size or weight, and is short
    ListItem,  // starts with a bullet or a number, letter or roman numeral
    Fixed,     // a line with tab stops: kept as one line, as in the exact layout
};

enum class BlockAlignment { Left, Centre, Right, Justified };

enum class ListKind { None, Bullet, Decimal, LowerLetter, UpperLetter, LowerRoman, UpperRoman };

// The marker a list item starts with: its kind and value, the punctuation
// around it ("(" and ")", "" and "."), and where it and the item's text start.
struct ListMarker {
    ListKind kind = ListKind::None;
    int value = 0;        // 1 for "1.", "a)", "i." and bullets
    std::string bullet;   // the bullet character, UTF-8
    std::string before, after;
    std::size_t glyphCount = 0;  // the marker's glyphs and the blanks after it, from the line's start
    double left = 0;      // the marker's left edge, points
    double textLeft = 0;  // where the item's text starts, points
};

// Consecutive lines of one column that make one paragraph. Points of the page.
struct TextBlock {
    std::vector<std::size_t> lines;  // indices into the page's line list, top to bottom
    BlockKind kind = BlockKind::Paragraph;
    BlockAlignment alignment = BlockAlignment::Left;
    double left = 0, right = 0;  // the measure: the lines' left edge (the first line's aside) and right edge
    double firstLeft = 0;        // the first line's left edge (a list item's: its marker's)
    double pitch = 0;            // baseline to baseline; 0 for a block of one line
    double spaceBefore = 0;      // from the previous block's last line's bottom to this block's first top; 0 first
    double fontSize = 0;         // the size most of its glyphs have
    bool bold = false;           // every glyph with text is bold
    // The least by which a line's next word overran the measure (the room
    // it lacked after the line); a reader's measure wider than right by this
    // much would pull that word up. Very large for a block of one line.
    double overrun = 1e9;
    ListMarker marker;           // kind None unless a list item

    // Positive: the first line starts right of the others; negative: a hanging indent.
    double firstIndent() const { return firstLeft - left; }
};

// True when text starts with a character of the scripts that break lines
// between any two characters (CJK ideographs, kana, their punctuation and
// full-width forms).
bool IsIdeographic(const std::string& text);

// A line's left and right edges (points).
double LineLeft(const std::vector<CharRecord>& records, const TextLine& line);
double LineRight(const std::vector<CharRecord>& records, const TextLine& line);

// The marker at the start of a line, kind None when it has none.
ListMarker FindListMarker(const std::vector<CharRecord>& records, const TextLine& line);

// The font size most of the page's glyphs with text have (the body text's).
double BodyFontSize(const std::vector<CharRecord>& records);

// Groups one column's lines into blocks, top to bottom. columnLeft and
// columnRight bound the column's text; bodySize is the body text's font size.
std::vector<TextBlock> DetectBlocks(const std::vector<CharRecord>& records, const PageLayout& layout,
                                    const TextColumn& column, double columnLeft, double columnRight,
                                    double bodySize);

}  // namespace lexaro
