#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "docx/GapSpacing.h"
#include "docx/GlyphRunStyle.h"

namespace lexaro {
namespace {

CharRecord Glyph(double size, double scaling = 1.0) {
    CharRecord c;
    c.text = "a";
    c.fontName = "Times New Roman";
    c.fontSize = size;
    c.horizScaling = scaling;
    return c;
}

TEST(GlyphRunStyle, SizeRoundsToHalfPointsAndScalingKeepsTheWidth) {
    struct Case {
        double size, scaling;
        int halfPoints, percent;
    } cases[] = {
        {10.9, 1.0, 22, 99},   // 11 pt drawn at 99 %: 10.89 pt wide
        {10.74, 1.0, 21, 102}, // 10.5 pt at 102 %
        {12.0, 1.0, 24, 100},
        {12.0, 0.8, 24, 80},
        {11.0, 0.0, 22, 100},  // no scaling recorded: 100 %
        {0.1, 1.0, 1, 20},     // never size 0
        {12.0, 9.0, 24, 600},  // w:w stops at 600 %
    };
    for (const Case& c : cases) {
        const RunStyle s = GlyphRunStyle(Glyph(c.size, c.scaling));
        EXPECT_EQ(s.halfPoints, c.halfPoints) << c.size;
        EXPECT_EQ(s.scalePercent, c.percent) << c.size << " at " << c.scaling;
    }
}

TEST(GlyphRunStyle, WithoutSizeScalingOnlyThePdfsOwnScalingIsWritten) {
    // Runs whose spacing makes up their width: 10.9 pt becomes 11 pt at 100 %.
    struct Case {
        double size, scaling;
        int halfPoints, percent;
    } cases[] = {{10.9, 1.0, 22, 100}, {10.74, 1.0, 21, 100}, {12.0, 0.8, 24, 80}, {11.0, 0.0, 22, 100}};
    for (const Case& c : cases) {
        const RunStyle s = GlyphRunStyle(Glyph(c.size, c.scaling), false);
        EXPECT_EQ(s.halfPoints, c.halfPoints) << c.size;
        EXPECT_EQ(s.scalePercent, c.percent) << c.size << " at " << c.scaling;
    }
}

TEST(GlyphRunStyle, WrittenWidthStaysWithinHalfAPercentOfThePdf) {
    for (double size = 4; size < 40; size += 0.07) {
        const RunStyle s = GlyphRunStyle(Glyph(size));
        const double written = s.halfPoints / 2.0 * s.scalePercent / 100.0;
        EXPECT_NEAR(written / size, 1.0, 0.006) << size;
    }
}

TEST(GlyphRunStyle, RaiseAndSpacingInTheirUnits) {
    CharRecord c = Glyph(10);
    c.raised = true;
    c.raise = 3.3;
    c.charSpacing = -0.126;  // points: -2.52 twips
    c.bold = true;
    c.red = 0x1F;
    const RunStyle s = GlyphRunStyle(c);
    EXPECT_EQ(s.raiseHalfPoints, 7);
    EXPECT_EQ(s.spacingTwips, -3);
    EXPECT_TRUE(s.bold);
    EXPECT_EQ(s.red, 0x1F);
}

// Written over the style of another glyph (as a line's styles are reused),
// nothing of the old style stays: each glyph gets exactly its own style.
TEST(GlyphRunStyle, SetOverAnotherStyleLeavesNothingOfIt) {
    CharRecord plain = Glyph(10);
    plain.fontName = "Arial";
    CharRecord marked = Glyph(13.7, 0.8);
    marked.fontName = "Noto Serif CJK SC Medium";
    marked.raised = true;
    marked.raise = -2;
    marked.bold = marked.italic = marked.invisible = true;
    marked.charSpacing = 0.5;
    marked.blue = 0x80;
    for (const CharRecord* over : {&plain, &marked}) {
        for (const CharRecord* glyph : {&plain, &marked}) {
            RunStyle s = GlyphRunStyle(*over);
            s.characterStyle = "Hyperlink";
            s.spacingTwips = 77;
            SetGlyphRunStyle(s, *glyph);
            EXPECT_EQ(s, GlyphRunStyle(*glyph));
            EXPECT_EQ(s.font, glyph->fontName);
            EXPECT_EQ(s.characterStyle, "");
        }
    }
}

TEST(GlyphRunStyle, NeighboursWithTheSameInputsHaveTheSameStyle) {
    // Emission copies the style of the glyph before when the inputs are the
    // same: every input that changes the style must count, and what does not
    // change it (place, text) must not stop the copy.
    CharRecord base = Glyph(10.9, 0.9);
    base.charSpacing = 0.3;
    base.red = 0x10;
    base.raised = true;
    base.raise = 2;
    struct Case {
        const char* name;
        void (*change)(CharRecord&);
        bool sameStyle;
    } cases[] = {
        {"font", [](CharRecord& c) { c.fontName = "Arial"; }, false},
        {"font prefix", [](CharRecord& c) { c.fontName = "Times New Roma"; }, false},
        {"size", [](CharRecord& c) { c.fontSize = 12; }, false},
        {"spacing", [](CharRecord& c) { c.charSpacing = -0.3; }, false},
        {"scaling", [](CharRecord& c) { c.horizScaling = 0.5; }, false},
        {"red", [](CharRecord& c) { c.red = 0x11; }, false},
        {"green", [](CharRecord& c) { c.green = 1; }, false},
        {"blue", [](CharRecord& c) { c.blue = 1; }, false},
        {"bold", [](CharRecord& c) { c.bold = true; }, false},
        {"italic", [](CharRecord& c) { c.italic = true; }, false},
        {"invisible", [](CharRecord& c) { c.invisible = true; }, false},
        {"not raised", [](CharRecord& c) { c.raised = false; }, false},
        {"raise", [](CharRecord& c) { c.raise = 3; }, false},
        {"place and text", [](CharRecord& c) { c.x += 7; c.width = 3; c.text = "b"; c.baseline = 9; }, true},
    };
    for (const Case& c : cases) {
        CharRecord other = base;
        c.change(other);
        EXPECT_EQ(GlyphRunStyle(other) == GlyphRunStyle(base), c.sameStyle) << c.name;
        EXPECT_EQ(SameRunStyleInputs(other, base), c.sameStyle) << c.name;
        EXPECT_EQ(SameRunStyleInputs(base, other), c.sameStyle) << c.name;
    }
    // Inputs that are the same value in other bits are not taken as the same.
    CharRecord zero = Glyph(10);
    CharRecord negativeZero = zero;
    negativeZero.charSpacing = -0.0;
    EXPECT_FALSE(SameRunStyleInputs(zero, negativeZero));
    CharRecord nan = Glyph(std::nan(""));
    EXPECT_TRUE(SameRunStyleInputs(nan, nan));
    EXPECT_EQ(GlyphRunStyle(nan), GlyphRunStyle(nan));
    // A raise that is not in effect is no input.
    CharRecord unraised = Glyph(10);
    unraised.raise = 5;
    EXPECT_TRUE(SameRunStyleInputs(unraised, Glyph(10)));
    EXPECT_EQ(GlyphRunStyle(unraised), GlyphRunStyle(Glyph(10)));
}

TEST(GapSpacing, SpacesJoinTheRunWhileNoWordMovesMoreThanTheLimit) {
    // Corrections of 7 twips a gap: the first space joins the word's run, the
    // second would leave the next word 14 twips short and is written.
    GapSpacing gaps;
    EXPECT_EQ(gaps.place(7, 0), 0);
    EXPECT_EQ(gaps.place(7, 0), 14);
    EXPECT_EQ(gaps.place(7, 0), 0);
    gaps.reset();
    EXPECT_EQ(gaps.place(-4, 0), 0);
    EXPECT_EQ(gaps.place(-4, 0), 0);
    EXPECT_EQ(gaps.place(-4, 0), -12);
    // A space next to a glyph with spacing of its own takes that spacing.
    gaps.reset();
    EXPECT_EQ(gaps.place(22, 20), 20);
}

TEST(GapSpacing, DriftStaysBoundedOverALongLine) {
    GapSpacing gaps;
    double wanted = 0, written = 0;
    for (int i = 0; i < 200; ++i) {
        const double correction = ((i * 37) % 23) - 11.3;  // twips, mixed signs
        wanted += correction;
        written += gaps.place(correction, 0);
        EXPECT_LE(std::fabs(wanted - written), GapSpacing::kGapSnapTwips + 1e-9) << i;
    }
}

}  // namespace
}  // namespace lexaro
