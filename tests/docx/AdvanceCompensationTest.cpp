#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "docx/AdvanceCompensation.h"

namespace lexaro {
namespace {

constexpr double kTolerance = 20;

// Where a reader puts the start of every glyph, relative to its wanted place
// (twips): it adds a run's spacing after each character, except, as
// LibreOffice does, a negative spacing after the last character of a w:r that
// another follows. A w:r is a stretch of equal spacing without a run start.
std::vector<double> PlaceErrors(const std::vector<CompensatedGlyph>& glyphs, const std::vector<int>& spacing) {
    std::vector<double> errors;
    double error = 0;
    for (std::size_t k = 0; k < glyphs.size(); ++k) {
        if (glyphs[k].restart) error = 0;
        errors.push_back(error);
        const bool runEnds = k + 1 < glyphs.size() &&
                             (glyphs[k + 1].runStart || glyphs[k + 1].restart || spacing[k + 1] != spacing[k]);
        int spaced = glyphs[k].characters;
        if (runEnds && spacing[k] < 0) --spaced;
        error += static_cast<double>(spacing[k]) * spaced - glyphs[k].wantedTwips;
    }
    errors.push_back(error);  // the line's end
    return errors;
}

// A line of words, each letter wanting `letter` twips, each blank `blank`.
std::vector<CompensatedGlyph> Line(const std::vector<std::string>& words, double letter, double blank) {
    std::vector<CompensatedGlyph> glyphs;
    for (std::size_t w = 0; w < words.size(); ++w) {
        if (w > 0) {
            CompensatedGlyph space;
            space.characters = 1;
            space.wantedTwips = blank;
            space.wordEdge = true;
            glyphs.push_back(space);
        }
        for (std::size_t c = 0; c < words[w].size(); ++c) {
            CompensatedGlyph g;
            g.characters = 1;
            g.wantedTwips = letter;
            g.wordEdge = c == 0;
            glyphs.push_back(g);
        }
    }
    glyphs.front().restart = glyphs.front().runStart = true;
    return glyphs;
}

int RunCount(const std::vector<int>& spacing) {
    int runs = spacing.empty() ? 0 : 1;
    for (std::size_t k = 1; k < spacing.size(); ++k) runs += spacing[k] != spacing[k - 1];
    return runs;
}

void ExpectWordEdgesKept(const std::vector<CompensatedGlyph>& glyphs, const std::vector<int>& spacing,
                         const std::string& label) {
    const std::vector<double> errors = PlaceErrors(glyphs, spacing);
    for (std::size_t k = 0; k < glyphs.size(); ++k)
        if (glyphs[k].wordEdge || glyphs[k].runStart) {
            EXPECT_LE(std::fabs(errors[k]), kTolerance) << label << ": glyph " << k;
        }
}

TEST(CompensatedSpacing, EvenNeedsGiveOneRunThatKeepsEveryWord) {
    const std::vector<std::string> words = {"Words", "stand", "where", "the", "page", "has", "them"};
    struct Case {
        double letter, blank;
        int spacing;
    } cases[] = {
        {0, 0, 0},      // metric twins: nothing to write
        {3, 3, 3},      // the Word font is narrower by three twips a character
        {-7, -7, -7},   // wider
        {3.2, 2.9, 3},  // not whole twips: the rest is carried
    };
    for (const Case& c : cases) {
        const std::vector<CompensatedGlyph> glyphs = Line(words, c.letter, c.blank);
        const std::vector<int> spacing = CompensatedSpacing(glyphs, kTolerance);
        EXPECT_EQ(RunCount(spacing), 1) << c.letter;
        EXPECT_EQ(spacing.front(), c.spacing) << c.letter;
        ExpectWordEdgesKept(glyphs, spacing, "even " + std::to_string(c.letter));
    }
}

TEST(CompensatedSpacing, CarryKeepsALongLineInPlaceWithFewRuns) {
    // 60 words of a rounded size: every character wants a fraction of a twip.
    for (double letter : {-0.8, -0.35, 0.45, 0.9}) {
        const std::vector<std::string> words(60, "place");
        const std::vector<CompensatedGlyph> glyphs = Line(words, letter, letter);
        const std::vector<int> spacing = CompensatedSpacing(glyphs, kTolerance);
        ExpectWordEdgesKept(glyphs, spacing, "carry " + std::to_string(letter));
        // 360 characters drifting by under a twip each, 20 twips allowed at
        // a time: a run per 30 or more characters at most.
        EXPECT_LE(RunCount(spacing), 12) << letter;
    }
}

TEST(CompensatedSpacing, WideBlanksChangeTheSpacingOnlyAtWordEdges) {
    // Justified text: letters want nothing, every blank 60 twips.
    const std::vector<CompensatedGlyph> glyphs = Line({"justified", "lines", "have", "wide", "blanks"}, 0, 60);
    const std::vector<int> spacing = CompensatedSpacing(glyphs, kTolerance);
    ExpectWordEdgesKept(glyphs, spacing, "justified");
    for (std::size_t k = 0; k < glyphs.size(); ++k)
        if (glyphs[k].wantedTwips == 0) {
            EXPECT_EQ(spacing[k], 0) << k;
        }
}

TEST(CompensatedSpacing, ALetterSpreadStaysWithinItsMostAndTheBlankTakesTheRest) {
    // The Word font is far narrower: letters may take 11 twips, the blanks
    // carry what the words leave over.
    std::vector<CompensatedGlyph> glyphs = Line({"Verdana", "is", "much", "wider"}, 30, 40);
    for (CompensatedGlyph& g : glyphs)
        if (g.wantedTwips == 30) g.mostTwips = 11;
    const std::vector<int> spacing = CompensatedSpacing(glyphs, kTolerance);
    const std::vector<double> errors = PlaceErrors(glyphs, spacing);
    for (std::size_t k = 0; k < glyphs.size(); ++k) {
        if (glyphs[k].wantedTwips == 30) {
            EXPECT_LE(spacing[k], 11) << k;
        }
        // Every word after a blank starts in place.
        if (k > 0 && glyphs[k].wordEdge && glyphs[k - 1].wantedTwips == 40) {
            EXPECT_LE(std::fabs(errors[k]), kTolerance) << k;
        }
    }
}

TEST(CompensatedSpacing, AGapWithoutABlankIsCarriedByTheLetterBeforeIt) {
    // "abc" then a 40 pt gap before "de": the letters before c keep their spacing.
    std::vector<CompensatedGlyph> glyphs = Line({"abcde"}, 2, 0);
    for (CompensatedGlyph& g : glyphs) g.mostTwips = 6;
    glyphs[2].wantedTwips = 800;
    glyphs[2].mostTwips = 1e9;
    glyphs[2].wordEdge = glyphs[3].wordEdge = true;
    const std::vector<int> spacing = CompensatedSpacing(glyphs, kTolerance);
    EXPECT_EQ(spacing[0], spacing[1]);
    EXPECT_LE(spacing[0], 6);
    EXPECT_GE(spacing[2], 780);
    ExpectWordEdgesKept(glyphs, spacing, "gap");
}

TEST(CompensatedSpacing, NegativeRunsSpreadTheirLastCharacterOverTheOthers) {
    // A run of a wider Word font, then a run of another style.
    std::vector<CompensatedGlyph> glyphs = Line({"Condensed", "words"}, -18, -18);
    std::vector<CompensatedGlyph> after = Line({"again"}, 0, 0);
    glyphs.insert(glyphs.end(), after.begin(), after.end());
    glyphs[glyphs.size() - 5].restart = false;  // same line, another font
    const std::vector<int> spacing = CompensatedSpacing(glyphs, kTolerance);
    const std::vector<double> errors = PlaceErrors(glyphs, spacing);
    EXPECT_LE(std::fabs(errors[glyphs.size() - 5]), kTolerance);  // "again" starts in place
    EXPECT_LT(spacing.front(), -18);                               // 15 characters' need over 14
}

TEST(CompensatedSpacing, ATabStopDropsWhatWasCarried) {
    std::vector<CompensatedGlyph> glyphs = Line({"Label", "x"}, 13, 13);
    std::vector<CompensatedGlyph> value = Line({"value"}, 0, 0);  // its first glyph restarts
    glyphs.insert(glyphs.end(), value.begin(), value.end());
    const std::vector<int> spacing = CompensatedSpacing(glyphs, kTolerance);
    for (std::size_t k = glyphs.size() - 5; k < glyphs.size(); ++k) EXPECT_EQ(spacing[k], 0) << k;
    ExpectWordEdgesKept(glyphs, spacing, "tab");
}

TEST(CompensatedSpacing, WordsStayInPlaceOnLinesOfMixedNeeds) {
    // Lines of words whose letters and blanks want uneven amounts, runs of
    // other styles now and then, laid out by the reader (LibreOffice's rule
    // included). A run whose only fitting spacing is the one before joins
    // that run, and the negative spacing taken as left out after the run
    // before is there after all: such a word edge may be off by up to a
    // spacing more. All others stay within the tolerance.
    unsigned seed = 12345;
    const auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<unsigned>(range));
    };
    int places = 0, outside = 0;
    for (int line = 0; line < 300; ++line) {
        const double bias = next(41) - 20;  // the stand-in's difference, twips a character
        std::vector<CompensatedGlyph> glyphs;
        for (int word = 0; word < 12; ++word) {
            const int letters = 1 + next(9);
            for (int c = 0; c < letters; ++c) {
                CompensatedGlyph g;
                g.characters = 1;
                g.wantedTwips = bias + (next(9) - 4) * 0.5;
                g.wordEdge = c == 0;
                g.runStart = c == 0 && next(6) == 0;
                glyphs.push_back(g);
            }
            CompensatedGlyph blank;
            blank.characters = 1;
            blank.wantedTwips = bias + next(15);
            blank.wordEdge = true;
            glyphs.push_back(blank);
        }
        glyphs.front().restart = glyphs.front().runStart = true;
        glyphs.back().last = true;
        const std::vector<int> spacing = CompensatedSpacing(glyphs, kTolerance);
        const std::vector<double> errors = PlaceErrors(glyphs, spacing);
        for (std::size_t k = 0; k < glyphs.size(); ++k) {
            if (!glyphs[k].wordEdge) continue;
            ++places;
            outside += std::fabs(errors[k]) > kTolerance;
            ASSERT_LE(std::fabs(errors[k]), 2 * kTolerance) << "line " << line << ", glyph " << k;
        }
    }
    EXPECT_LE(outside * 200, places) << outside << " of " << places;  // at most half a percent
}

TEST(CompensatedSpacing, ALongWordWithoutBlanksEndsInPlace) {
    // 80 characters of one word (a line of CJK text): no single whole
    // spacing keeps its end, so its last glyphs get a run of their own.
    std::vector<CompensatedGlyph> glyphs = Line({std::string(80, 'x'), "y"}, 1.5, 0);
    const std::vector<int> spacing = CompensatedSpacing(glyphs, kTolerance);
    ExpectWordEdgesKept(glyphs, spacing, "long word");
    EXPECT_LE(RunCount(spacing), 3);
}

}  // namespace
}  // namespace lexaro
