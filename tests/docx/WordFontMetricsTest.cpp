#include <gtest/gtest.h>

#include <string>
#include <vector>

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

TEST(WordFontMetrics, TextAdvancesAreTheSumOfItsCharacters) {
    // ASCII is read apart from longer sequences: mixed and malformed text must
    // still count and measure every character once (a malformed sequence is
    // one U+FFFD; a text with a character the face lacks has no advance).
    WordFontMetrics metrics;
    WordFontMetrics::Face* face = metrics.face("Arial", false, false);
    ASSERT_NE(face, nullptr);
    const std::vector<std::vector<std::string>> texts = {
        {"a", "b", "c"},
        {"c", "a", "f", "\xc3\xa9"},
        {"\xc3\xa9", "t", "\xc3\xa9"},
        {"\xe2\x80\x9c", "q", "\xe2\x80\x9d"},
        {"\x80", "a"},         // a lone continuation byte
        {"\xc3", "a"},         // a lead byte cut short: U+FFFD, then the "a"
        {"x", "\xff", " "},
    };
    for (const std::vector<std::string>& pieces : texts) {
        std::string whole;
        double sum = 0;
        bool missing = false;
        int characters = 0;
        for (const std::string& piece : pieces) {
            whole += piece;
            int one = 0;
            const double ems = metrics.advanceEms(face, piece, one);
            missing = missing || ems < 0;
            sum += ems;
            characters += one;
        }
        int count = 0;
        EXPECT_DOUBLE_EQ(metrics.advanceEms(face, whole, count), missing ? -1 : sum) << whole;
        EXPECT_EQ(count, characters) << whole;
        EXPECT_EQ(count, static_cast<int>(pieces.size())) << whole;
    }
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
