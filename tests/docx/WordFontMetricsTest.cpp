#include <gtest/gtest.h>

#include <string>

#include "docx/WordFontMetrics.h"

namespace lexaro {
namespace {

double Ems(WordFontMetrics& metrics, const std::string& font, bool bold, const std::string& text, int* count = nullptr) {
    WordFontMetrics::Face* face = metrics.face(font, bold, false);
    EXPECT_NE(face, nullptr) << font;
    int characters = 0;
    const double ems = metrics.advanceEms(face, text, characters);
    if (count) *count = characters;
    return ems;
}

TEST(WordFontMetrics, AdvancesOfTheFaceFontconfigResolves) {
    // Liberation Sans stands in for Arial with Arial's (and Helvetica's)
    // advances, in ems.
    WordFontMetrics metrics;
    struct Case {
        const char* font;
        bool bold;
        const char* text;
        double ems;
    } cases[] = {
        {"Liberation Sans", false, "a", 0.556}, {"Arial", false, "a", 0.556},  {"Arial", false, "m", 0.833},
        {"Arial", false, " ", 0.278},           {"Arial", false, "r", 0.333},  {"Arial", true, "r", 0.389},
        {"Arial", false, "ami", 0.556 + 0.833 + 0.222},
        {"Times New Roman", false, "a", 0.444}, {"Courier New", false, "Wi", 1.2},
    };
    for (const Case& c : cases) EXPECT_NEAR(Ems(metrics, c.font, c.bold, c.text), c.ems, 0.002) << c.font << " " << c.text;
}

TEST(WordFontMetrics, CountsCharactersNotBytes) {
    WordFontMetrics metrics;
    int count = 0;
    const double ems = Ems(metrics, "Arial", false, "caf\xc3\xa9", &count);  // "café"
    EXPECT_EQ(count, 4);
    EXPECT_NEAR(ems, 0.5 + 0.556 + 0.278 + 0.556, 0.002);  // c a f é
}

TEST(WordFontMetrics, NoFaceForAnUnknownNameAndNoAdvanceForAMissingCharacter) {
    WordFontMetrics metrics;
    EXPECT_EQ(metrics.face("No Such Face Anywhere", false, false), nullptr);
    EXPECT_EQ(metrics.face("", false, false), nullptr);
    // A face without the character: the reader takes it from another face.
    int count = 0;
    EXPECT_LT(metrics.advanceEms(metrics.face("Arial", false, false), "a\xe6\xbc\xa2", count), 0);  // "a漢"
}

TEST(WordFontMetrics, FacesAreKeptPerNameAndStyle) {
    WordFontMetrics metrics;
    WordFontMetrics::Face* regular = metrics.face("Arial", false, false);
    EXPECT_EQ(metrics.face("Arial", false, false), regular);
    EXPECT_NE(metrics.face("Arial", true, false), regular);
    EXPECT_EQ(metrics.face("Arial", false, false), regular);
    EXPECT_EQ(&WordFontMetrics::forThisThread(), &WordFontMetrics::forThisThread());
}

}  // namespace
}  // namespace lexaro
