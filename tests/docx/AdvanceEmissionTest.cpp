#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "docx/AdvanceEmission.h"
#include "docx/GlyphRunStyle.h"
#include "docx/WordFontMetrics.h"

namespace lexaro {
namespace {

// One PDF glyph per character, at the PDF font's advances.
struct Word {
    const char* font;
    const char* text;
    double pdfEmsPerChar;  // the PDF font's advance of every character
};

std::vector<CharRecord> PdfLine(const std::vector<Word>& words, double size, double x) {
    std::vector<CharRecord> records;
    for (const Word& w : words)
        for (const char* c = w.text; *c; ++c) {
            CharRecord r;
            r.text = std::string(1, *c);
            r.fontName = w.font;
            r.fontSize = size;
            r.horizScaling = 1;
            r.x = x;
            r.width = w.pdfEmsPerChar * size;
            x += r.width;
            records.push_back(r);
        }
    return records;
}

// Where LibreOffice starts each glyph: the Word face's advances plus the
// run's spacing after each character, except a negative spacing after a run's
// last character when another run follows.
std::vector<double> ReaderStarts(const std::vector<CharRecord>& records, const std::vector<RunStyle>& styles) {
    WordFontMetrics& metrics = WordFontMetrics::forThisThread();
    std::vector<double> starts;
    double x = records.front().x;
    for (std::size_t k = 0; k < records.size(); ++k) {
        starts.push_back(x);
        int characters = 0;
        const RunStyle& s = styles[k];
        const double ems = metrics.advanceEms(metrics.face(s.font, s.bold, s.italic), records[k].text, characters);
        x += ems * s.halfPoints / 2.0 * s.scalePercent / 100.0;
        const bool runEnds = k + 1 < records.size() && styles[k + 1] != s;
        if (!(runEnds && s.spacingTwips < 0)) x += s.spacingTwips / 20.0;
    }
    return starts;
}

// The styles of a line of records, every glyph in order, compensated.
std::vector<RunStyle> CompensatedStyles(const std::vector<CharRecord>& records, std::vector<bool>& done) {
    std::vector<std::size_t> glyphs;
    std::vector<RunStyle> styles;
    for (std::size_t k = 0; k < records.size(); ++k) {
        glyphs.push_back(k);
        styles.push_back(GlyphRunStyle(records[k]));
    }
    const std::vector<const RunLink*> links(records.size(), nullptr);
    AdvanceCompensator().compensate(records, glyphs, links, styles, done);
    return styles;
}

TEST(AdvanceCompensator, EachRunOfASubstitutedFontEndsWithinAPointOfTheNextGlyph) {
    struct Case {
        const char* label;
        std::vector<Word> words;
        double size;
    } cases[] = {
        // Carlito (the fallback face) is narrower than Verdana's advances.
        {"narrower Word font", {{"Calibri", "Verdana is much wider than ", 0.62}, {"Times New Roman", "its stand-in", 0.5}}, 11},
        // ... and wider than a condensed face's.
        {"wider Word font", {{"Calibri", "Condensed words are narrower ", 0.38}, {"Arial", "than this", 0.55}}, 11},
        // An odd size: the written size is rounded, the spacing makes up the width.
        {"odd size", {{"Times New Roman", "Figure 3: the caption runs along this line at an odd size", 0.45}}, 10.9},
    };
    for (const Case& c : cases) {
        std::vector<CharRecord> records = PdfLine(c.words, c.size, 72);
        std::vector<bool> done;
        const std::vector<RunStyle> styles = CompensatedStyles(records, done);
        const std::vector<double> starts = ReaderStarts(records, styles);
        int runEnds = 0;
        for (std::size_t k = 0; k < records.size(); ++k) {
            EXPECT_TRUE(done[k]) << c.label << " " << k;
            const bool blank = records[k].text == " ";
            const bool runStarts = k > 0 && styles[k] != styles[k - 1];
            const bool wordStarts = k > 0 && records[k - 1].text == " " && !blank;
            if (runStarts) ++runEnds;
            // A run that starts with a letter, and every word, starts in
            // place; a blank after a word whose letters could not spread
            // as far as the PDF's takes up the rest.
            if ((runStarts && !blank) || wordStarts) {
                EXPECT_NEAR(starts[k], records[k].x, 1.0) << c.label << ": glyph " << k << " '" << records[k].text << "'";
            }
            if (!blank) {
                EXPECT_LE(styles[k].spacingTwips, 0.05 * styles[k].halfPoints * 10) << c.label << ": letters spread";
            }
        }
        EXPECT_GE(runEnds, 1) << c.label;
        if (std::string(c.label) == "odd size") {
            EXPECT_EQ(styles.front().scalePercent, 100);  // the spacing, not w:w, makes up the rounded size
        }
    }
}

TEST(AdvanceCompensator, LettersOfEachSizeSpreadAsFarAsTheirOwnSizeAllows) {
    // Letters set far wider than the Word face: each takes the most its own
    // size allows (a twentieth of an em), the blanks the rest. The sizes
    // change back and forth along the line.
    std::vector<CharRecord> records;
    double x = 72;
    for (double size : {20.0, 8.0, 20.0, 13.0}) {
        const std::vector<CharRecord> word = PdfLine({{"Times New Roman", "wide words ", 1.2}}, size, x);
        records.insert(records.end(), word.begin(), word.end());
        x = records.back().x + records.back().width;
    }
    std::vector<bool> done;
    const std::vector<RunStyle> styles = CompensatedStyles(records, done);
    int atTheLimit = 0;
    for (std::size_t k = 0; k + 1 < records.size(); ++k) {
        if (records[k].text == " " || records[k + 1].text == " ") continue;  // a word's last letter may differ
        const int most = static_cast<int>(std::floor(0.05 * styles[k].halfPoints * 10));
        EXPECT_EQ(styles[k].spacingTwips, most) << "glyph " << k << " at " << records[k].fontSize << " pt";
        atTheLimit += styles[k].spacingTwips == most;
    }
    EXPECT_GT(atTheLimit, 20);
}

TEST(AdvanceCompensator, CopiedStylesGiveWhatComparedStylesGive) {
    // Emission tells the compensator which styles it copied from the glyph
    // before; the result must be the one the compensator finds by comparing.
    const double wide = 0.9, narrow = 0.3;
    struct Case {
        const char* label;
        std::vector<Word> words;
        double size;
        std::size_t textless;  // a glyph without text
    } cases[] = {
        {"one font", {{"Times New Roman", "plain words on a line", 0.5}}, 10.9, 20},
        {"fonts change", {{"Arial", "ab ", wide}, {"Times New Roman", "cd", narrow}, {"Arial", " ef", wide}}, 11, 7},
        {"a textless glyph between fonts", {{"Arial", "ab", wide}, {"Times New Roman", "xcd efgh", narrow}}, 11, 2},
        {"a character the face lacks", {{"Arial", "a\xe6\xbc\xa2" "b c", wide}}, 10.9, 6},
        {"a font without a face", {{"No Such Face Anywhere", "xy", 0.5}, {"Arial", "z z", 0.5}}, 12, 4},
        {"letters spread", {{"Courier New", "wide letters", 1.4}}, 9.5, 11},
    };
    for (const Case& c : cases) {
        std::vector<CharRecord> records = PdfLine(c.words, c.size, 72);
        records[records.size() / 2].horizScaling = 0.8;  // one glyph scaled: its neighbours are no copies
        records.at(c.textless).text.clear();
        std::vector<std::size_t> glyphs;
        std::vector<RunStyle> copiedStyles;
        std::vector<char> copied;
        for (std::size_t k = 0; k < records.size(); ++k) {
            glyphs.push_back(k);
            copied.push_back(k > 0 && SameRunStyleInputs(records[k], records[k - 1]));
            copiedStyles.push_back(copied.back() ? copiedStyles.back() : GlyphRunStyle(records[k]));
        }
        std::vector<RunStyle> comparedStyles = copiedStyles;
        const std::vector<const RunLink*> links(records.size(), nullptr);
        std::vector<bool> copiedDone, comparedDone;
        AdvanceCompensator().compensate(records, glyphs, links, copiedStyles, copiedDone, copied);
        AdvanceCompensator().compensate(records, glyphs, links, comparedStyles, comparedDone);
        EXPECT_EQ(copiedDone, comparedDone) << c.label;
        ASSERT_EQ(copiedStyles.size(), comparedStyles.size());
        for (std::size_t k = 0; k < records.size(); ++k) {
            EXPECT_TRUE(copiedStyles[k] == comparedStyles[k]) << c.label << ": glyph " << k;
            EXPECT_EQ(copiedStyles[k].spacingTwips, comparedStyles[k].spacingTwips) << c.label << ": glyph " << k;
        }
        EXPECT_GT(std::count(copied.begin(), copied.end(), 1), 0) << c.label;
    }
}

TEST(AdvanceCompensator, AFontWithoutAFaceKeepsItsSpacing) {
    std::vector<CharRecord> records = PdfLine({{"No Such Face Anywhere", "text", 0.5}}, 12, 72);
    records[1].charSpacing = 0.5;
    std::vector<std::size_t> glyphs = {0, 1, 2, 3};
    std::vector<RunStyle> styles;
    for (const CharRecord& r : records) styles.push_back(GlyphRunStyle(r));
    const std::vector<RunStyle> before = styles;
    std::vector<bool> done;
    AdvanceCompensator().compensate(records, glyphs, std::vector<const RunLink*>(4, nullptr), styles, done);
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_FALSE(done[k]);
        EXPECT_EQ(styles[k], before[k]);
    }
}

}  // namespace
}  // namespace lexaro
