#include "layout/BlockDetection.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cmath>
#include <map>

#include "base/AsciiText.h"
#include "base/Utf8.h"
#include "layout/LayoutTunables.h"

namespace lexaro {

namespace {

double FirstWordWidth(const std::vector<CharRecord>& records, const TextLine& line);

const char* const kBullets[] = {"\u2022", "\u25E6", "\u25AA", "\u25AB", "\u25CF", "\u25CB", "\u25A0", "\u25A1",
                                "\u2013", "\u2014", "-",      "*",      "\u00B7", "\u2023", "\u2043", "\u27A2",
                                "\u25BA", "\u2713", "\u2219"};

bool IsBulletText(const std::string& text) {
    for (const char* b : kBullets)
        if (text == b) return true;
    return false;
}

// The value of a roman numeral, 0 when text is not one.
int RomanValue(const std::string& text) {
    static const std::string digits = "ivxlcdm";
    static const int values[] = {1, 5, 10, 50, 100, 500, 1000};
    int total = 0, previous = 0;
    for (auto it = text.rbegin(); it != text.rend(); ++it) {
        const auto at = digits.find(static_cast<char>(std::tolower(static_cast<unsigned char>(*it))));
        if (at == std::string::npos) return 0;
        const int v = values[at];
        total += v < previous ? -v : v;
        previous = std::max(previous, v);
    }
    return total > 0 && total < 40 ? total : 0;
}

bool AllCase(const std::string& text, bool upper) {
    for (unsigned char c : text)
        if (upper ? !(c >= 'A' && c <= 'Z') : !(c >= 'a' && c <= 'z')) return false;
    return !text.empty();
}

// Parses "1." "1)" "(1)" "a." "(a)" "iv." "B)" into marker; false when word is none of them.
bool ParseNumberMarker(const std::string& word, ListMarker& marker) {
    if (word.size() < 2 || word.size() > 6) return false;
    std::string core = word;
    std::string before, after;
    if (core.front() == '(') {
        before = "(";
        core.erase(0, 1);
    }
    if (core.empty() || (core.back() != '.' && core.back() != ')')) return false;
    after = std::string(1, core.back());
    core.pop_back();
    if (before == "(" && after != ")") return false;
    if (core.empty()) return false;
    if (std::all_of(core.begin(), core.end(), [](unsigned char c) { return c >= '0' && c <= '9'; })) {
        if (core.size() > 3) return false;
        marker.kind = ListKind::Decimal;
        marker.value = std::stoi(core);
    } else if (core.size() == 1 && std::isalpha(static_cast<unsigned char>(core[0]))) {
        const char c = core[0];
        const bool upper = c >= 'A' && c <= 'Z';
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower == 'i' || lower == 'v' || lower == 'x') {
            marker.kind = upper ? ListKind::UpperRoman : ListKind::LowerRoman;
            marker.value = RomanValue(core);
        } else {
            marker.kind = upper ? ListKind::UpperLetter : ListKind::LowerLetter;
            marker.value = lower - 'a' + 1;
        }
    } else if (AllCase(core, false) || AllCase(core, true)) {
        const int value = RomanValue(core);
        if (value == 0) return false;
        marker.kind = AllCase(core, true) ? ListKind::UpperRoman : ListKind::LowerRoman;
        marker.value = value;
    } else {
        return false;
    }
    marker.before = before;
    marker.after = after;
    return true;
}

// A roman "i", "v" or "x" that follows the letter before it in its list is a letter.
void ResolveLetterOrRoman(ListMarker& marker, const ListMarker& previous) {
    const bool lowerRoman = marker.kind == ListKind::LowerRoman, upperRoman = marker.kind == ListKind::UpperRoman;
    if (!lowerRoman && !upperRoman) return;
    const ListKind letter = lowerRoman ? ListKind::LowerLetter : ListKind::UpperLetter;
    const int letterValue = marker.value == 1 ? 9 : marker.value == 5 ? 22 : marker.value == 10 ? 24 : 0;
    if (previous.kind == letter && letterValue == previous.value + 1) {
        marker.kind = letter;
        marker.value = letterValue;
    }
}

double RoundedSize(double size) { return std::round(size * 10) / 10; }

// The size most of the line's glyphs with text have, and whether all are bold.
void LineLook(const std::vector<CharRecord>& records, const TextLine& line, double& size, bool& bold) {
    std::map<double, int> counts;
    bold = true;
    bool any = false;
    for (std::size_t i : line.glyphs) {
        const CharRecord& r = records[i];
        if (IsAllSpace(r.text)) continue;
        any = true;
        ++counts[RoundedSize(r.fontSize)];
        bold = bold && r.bold;
    }
    if (!any) bold = false;
    size = records[line.glyphs.front()].fontSize;
    int most = 0;
    for (const auto& [s, n] : counts)
        if (n > most) {
            most = n;
            size = s;
        }
}

// The room the line's first word needs after the line before: a blank and
// the word (its glyphs up to the first blank or tab); an ideograph alone, as
// Chinese and Japanese lines break between any two of them.
double BreakWidth(const std::vector<CharRecord>& records, const TextLine& line) {
    const CharRecord& first = records[line.glyphs.front()];
    if (IsIdeographic(first.text)) return first.width;
    return first.spaceWidth + FirstWordWidth(records, line);
}

// The width of the line's first word (its glyphs up to the first blank or tab).
double FirstWordWidth(const std::vector<CharRecord>& records, const TextLine& line) {
    const double left = records[line.glyphs.front()].x;
    double right = left;
    for (std::size_t k = 0; k < line.glyphs.size(); ++k) {
        const CharRecord& r = records[line.glyphs[k]];
        if (IsAllSpace(r.text) || (k > 0 && r.tabBefore)) break;
        right = r.x + r.width;
    }
    return right - left;
}

bool Near(double a, double b) { return std::fabs(a - b) <= kBlockEdgeTolerance; }

bool TabOnlyAfterMarker(const TextLine& line, const ListMarker& marker) {
    return marker.kind != ListKind::None && line.tabStops.size() == 1 && Near(line.tabStops.front(), marker.textLeft);
}

// A block as it grows: its lines and what the next line is compared with.
class BlockBuilder {
public:
    BlockBuilder(const std::vector<CharRecord>& records, const PageLayout& layout)
        : records_(records), layout_(layout) {}

    bool empty() const { return block_.lines.empty(); }
    void reset() { block_ = TextBlock(); }
    const TextBlock& block() const { return block_; }

    void start(std::size_t line, const ListMarker& marker) {
        block_ = TextBlock();
        block_.lines.push_back(line);
        const TextLine& l = layout_.lines[line];
        LineLook(records_, l, block_.fontSize, block_.bold);
        block_.marker = marker;
        block_.firstLeft = LineLeft(records_, l);
        block_.left = marker.kind != ListKind::None ? marker.textLeft : block_.firstLeft;
        block_.right = LineRight(records_, l);
        allCentred_ = allRight_ = true;
        bodyLeftKnown_ = false;
    }

    // True when line carries the block on, and then it joins it.
    bool extend(std::size_t line, const ListMarker& marker) {
        const TextLine& l = layout_.lines[line];
        const TextLine& previous = layout_.lines[block_.lines.back()];
        if (!l.tabStops.empty() && !TabOnlyAfterMarker(l, marker)) return false;
        double size;
        bool bold;
        LineLook(records_, l, size, bold);
        if (std::fabs(size - block_.fontSize) > kBlockSizeChange * std::max(size, block_.fontSize)) return false;
        if (bold != block_.bold) return false;
        const double distance = l.baseline - previous.baseline;
        if (distance <= 0) return false;
        if (block_.lines.size() >= 2) {
            if (distance > block_.pitch * kBlockPitchGrowth || distance * kBlockPitchGrowth < block_.pitch) return false;
        } else if (distance > kBlockFirstPitchSizes * std::max(size, block_.fontSize)) {
            return false;
        }

        const double left = LineLeft(records_, l), right = LineRight(records_, l);
        const double previousLeft = LineLeft(records_, previous), previousRight = LineRight(records_, previous);
        const bool centred = Near((left + right) / 2, (previousLeft + previousRight) / 2);
        const bool flushRight = Near(right, previousRight);
        bool aligned;
        if (bodyLeftKnown_)
            aligned = Near(left, block_.left);
        else if (block_.marker.kind != ListKind::None)
            aligned = Near(left, block_.marker.textLeft) || Near(left, block_.firstLeft);
        else
            aligned = std::fabs(left - block_.firstLeft) <= kBlockFirstPitchSizes * 4 * size;
        const bool byEdges = aligned || (allCentred_ && centred) || (allRight_ && flushRight);
        if (!byEdges) return false;

        if (marker.kind != ListKind::None) {
            const bool sibling = block_.marker.kind != ListKind::None && Near(marker.left, block_.marker.left);
            if (sibling || !Near(left, previousLeft) || endedParagraph(previous, l)) return false;
        }
        // Lines that share their left edge: the previous one ended its
        // paragraph when this line's first word would have fitted after it.
        if (aligned && !(allCentred_ && centred && !Near(left, previousLeft)) && endedParagraph(previous, l))
            return false;

        allCentred_ = allCentred_ && centred;
        allRight_ = allRight_ && flushRight;
        if (!bodyLeftKnown_) {
            block_.left = left;
            bodyLeftKnown_ = true;
        }
        block_.left = std::min(block_.left, left);
        block_.right = std::max(block_.right, right);
        if (block_.lines.size() == 1) block_.pitch = distance;
        block_.lines.push_back(line);
        return true;
    }

private:
    bool endedParagraph(const TextLine& previous, const TextLine& next) const {
        const double measure = std::max(block_.right, LineRight(records_, next));
        const double room = measure - LineRight(records_, previous);
        return room >= BreakWidth(records_, next);
    }

    const std::vector<CharRecord>& records_;
    const PageLayout& layout_;
    TextBlock block_;
    bool allCentred_ = true, allRight_ = true;
    bool bodyLeftKnown_ = false;
};

BlockAlignment AlignmentOf(const std::vector<CharRecord>& records, const PageLayout& layout, const TextBlock& block,
                           double columnLeft, double columnRight) {
    const std::size_t n = block.lines.size();
    if (n == 1) {
        const double left = block.firstLeft, right = block.right;
        if (left - columnLeft <= kLoneLineOffset) return BlockAlignment::Left;
        if (Near((left + right) / 2, (columnLeft + columnRight) / 2)) return BlockAlignment::Centre;
        if (Near(right, columnRight)) return BlockAlignment::Right;
        return BlockAlignment::Left;
    }
    bool bodyLefts = true, centres = true, rights = true;
    int full = 0;
    const TextLine& first = layout.lines[block.lines.front()];
    const double firstCentre = (LineLeft(records, first) + LineRight(records, first)) / 2;
    const double firstRight = LineRight(records, first);
    for (std::size_t k = 0; k < n; ++k) {
        const TextLine& l = layout.lines[block.lines[k]];
        const double left = LineLeft(records, l), right = LineRight(records, l);
        if (k > 0 && !Near(left, block.left)) bodyLefts = false;
        if (!Near((left + right) / 2, firstCentre)) centres = false;
        if (!Near(right, firstRight)) rights = false;
        if (k + 1 < n && right >= block.right - kJustifyFillTolerance) ++full;
    }
    const bool fills = full == static_cast<int>(n) - 1 && full >= kJustifyLeastFullLines;
    const BlockAlignment flush = fills ? BlockAlignment::Justified : BlockAlignment::Left;
    // Lines that all share their left edge, or all but an indented first
    // line of three or more, are flush left; two lines with different left
    // edges are more likely centred or flush right.
    if (bodyLefts && (Near(block.firstLeft, block.left) || n >= 3)) return flush;
    if (centres) return BlockAlignment::Centre;
    if (rights) return BlockAlignment::Right;
    return flush;
}

std::size_t TextLength(const std::vector<CharRecord>& records, const PageLayout& layout, const TextBlock& block) {
    std::size_t length = 0;
    for (std::size_t l : block.lines)
        for (std::size_t i : layout.lines[l].glyphs) length += records[i].text.size();
    return length;
}

bool EndsSentence(const std::vector<CharRecord>& records, const TextLine& line) {
    for (auto it = line.glyphs.rbegin(); it != line.glyphs.rend(); ++it) {
        const std::string& text = records[*it].text;
        if (IsAllSpace(text)) continue;
        return text == "." || text == ",";
    }
    return false;
}

BlockKind KindOf(const std::vector<CharRecord>& records, const PageLayout& layout, const TextBlock& block,
                 double bodySize) {
    const int lines = static_cast<int>(block.lines.size());
    const bool larger = block.fontSize >= bodySize * kHeadingSizeRatio;
    const bool boldLine = block.bold && lines == 1 && block.fontSize >= bodySize / kHeadingSizeRatio &&
                          TextLength(records, layout, block) <= kBoldHeadingMostChars &&
                          !EndsSentence(records, layout.lines[block.lines.back()]);
    if ((larger && lines <= kHeadingMostLines) || boldLine) return BlockKind::Heading;
    if (block.marker.kind != ListKind::None) return BlockKind::ListItem;
    return BlockKind::Paragraph;
}

}  // namespace

bool IsIdeographic(const std::string& text) {
    std::size_t at = 0;
    if (text.empty()) return false;
    const std::uint32_t c = NextUtf8CodePoint(text, at);
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
           (c >= 0x20000 && c <= 0x3FFFF);
}

double LineLeft(const std::vector<CharRecord>& records, const TextLine& line) {
    return records[line.glyphs.front()].x;
}

double LineRight(const std::vector<CharRecord>& records, const TextLine& line) {
    double right = records[line.glyphs.front()].x;
    for (std::size_t i : line.glyphs) right = std::max(right, records[i].x + records[i].width);
    return right;
}

ListMarker FindListMarker(const std::vector<CharRecord>& records, const TextLine& line) {
    ListMarker marker;
    std::string word;
    std::size_t k = 0;
    const std::vector<std::size_t>& glyphs = line.glyphs;
    for (; k < glyphs.size(); ++k) {
        const CharRecord& r = records[glyphs[k]];
        if (IsAllSpace(r.text) || (k > 0 && r.tabBefore)) break;
        word += r.text;
    }
    const std::size_t wordEnd = k;
    while (k < glyphs.size() && IsAllSpace(records[glyphs[k]].text)) ++k;
    // A marker is followed by a blank or a tab, then by the item's text.
    if (k == wordEnd && !(k < glyphs.size() && records[glyphs[k]].tabBefore)) return ListMarker();
    if (k >= glyphs.size() || wordEnd == 0) return ListMarker();
    if (IsBulletText(word)) {
        marker.kind = ListKind::Bullet;
        marker.value = 1;
        marker.bullet = word;
    } else if (!ParseNumberMarker(word, marker)) {
        return ListMarker();
    }
    marker.glyphCount = k;
    marker.left = records[glyphs.front()].x;
    marker.textLeft = records[glyphs[k]].x;
    return marker;
}

double BodyFontSize(const std::vector<CharRecord>& records) {
    std::map<double, std::size_t> counts;
    for (const CharRecord& r : records)
        if (r.angle == 0 && !IsAllSpace(r.text)) ++counts[RoundedSize(r.fontSize)];
    double size = 0;
    std::size_t most = 0;
    for (const auto& [s, n] : counts)
        if (n > most) {
            most = n;
            size = s;
        }
    return size;
}

std::vector<TextBlock> DetectBlocks(const std::vector<CharRecord>& records, const PageLayout& layout,
                                    const TextColumn& column, double columnLeft, double columnRight,
                                    double bodySize) {
    std::vector<TextBlock> blocks;
    BlockBuilder builder(records, layout);
    ListMarker lastMarker;
    auto close = [&] {
        if (builder.empty()) return;
        blocks.push_back(builder.block());
    };
    for (std::size_t line : column) {
        const TextLine& l = layout.lines[line];
        ListMarker marker = FindListMarker(records, l);
        ResolveLetterOrRoman(marker, lastMarker);
        // A list item's marker may stand a tab away from its text.
        const bool tabbed = !l.tabStops.empty() && !TabOnlyAfterMarker(l, marker);
        if (!builder.empty() && !tabbed && builder.extend(line, marker)) continue;
        close();
        builder.start(line, marker);
        if (marker.kind != ListKind::None) lastMarker = marker;
        if (tabbed) {
            // A line with tab stops stands alone.
            close();
            blocks.back().kind = BlockKind::Fixed;
            builder.reset();
        }
    }
    close();

    for (std::size_t b = 0; b < blocks.size(); ++b) {
        TextBlock& block = blocks[b];
        const TextLine& first = layout.lines[block.lines.front()];
        if (b > 0) block.spaceBefore = first.minTop - layout.lines[blocks[b - 1].lines.back()].bottom;
        if (block.kind == BlockKind::Fixed) continue;
        for (std::size_t k = 0; k + 1 < block.lines.size(); ++k) {
            const TextLine& next = layout.lines[block.lines[k + 1]];
            const double room = block.right - LineRight(records, layout.lines[block.lines[k]]);
            const double wanted = BreakWidth(records, next);
            block.overrun = std::min(block.overrun, wanted - room);
        }
        block.alignment = AlignmentOf(records, layout, block, columnLeft, columnRight);
        if (block.alignment == BlockAlignment::Centre || block.alignment == BlockAlignment::Right) {
            // Centred and flush-right lines have no indent: the measure holds them all.
            block.left = std::min(block.left, block.firstLeft);
            block.firstLeft = block.left;
        }
        block.kind = KindOf(records, layout, block, bodySize);
        if (block.kind != BlockKind::ListItem) block.marker = ListMarker();
        if (block.kind == BlockKind::ListItem && block.alignment != BlockAlignment::Justified)
            block.alignment = BlockAlignment::Left;
    }
    return blocks;
}

}  // namespace lexaro
