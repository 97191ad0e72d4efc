/*
 * Checks how text runs and their properties become WordprocessingML, and how measures are rounded
 * on the way. RunWriter gathers neighbouring glyphs of equal style and link into one run, and
 * flush writes out what is still pending, so the tests flush before they take the XML or count
 * runs. RoundToInt and RunPropertiesXml are each compared with a plain reference version in this
 * file over many inputs. The references must stay simple and independent of the code they check.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "docx/Measures.h"
#include "docx/RunWriter.h"
#include "docx/XmlWriter.h"

namespace lexaro {
namespace {

// One conversion to try: format points to the function under test, which takes a value and returns
// the text for an attribute.
struct MeasureCase {
    const char* name;
    std::string (*format)(double);
    double value;
    const char* expected;
};

TEST(Measures, RoundToNearestUnitWithoutNegativeZero) {
    const MeasureCase cases[] = {
        {"twips of 90 pt", Twips, 90.0, "1800"},
        {"twips round up", Twips, 12.4999, "250"},
        {"twips of a tiny negative", Twips, -0.01, "0"},
        {"twips of minus zero", Twips, -0.0, "0"},
        {"twips negative", Twips, -3.26, "-65"},
        {"half-points of 10.9 pt", HalfPoints, 10.9, "22"},
        {"half-points of 10.74 pt", HalfPoints, 10.74, "21"},
        {"half-points half away from zero", HalfPoints, 10.75, "22"},
        {"eighths of 0.5 pt", EighthsOfPoint, 0.5, "4"},
        {"percent of 1.0", Percent, 1.0, "100"},
        {"percent of 0.994", Percent, 0.994, "99"},
        {"percent of nan", Percent, std::nan(""), "0"},
        {"twips of infinity", Twips, std::numeric_limits<double>::infinity(), "0"},
        {"twips clamp", Twips, 1e300, "2147483647"},
    };
    for (const MeasureCase& c : cases) EXPECT_EQ(c.format(c.value), c.expected) << c.name;
}

// std::round, clamped to int's range, not-a-number and infinities as 0.
int ReferenceRound(double value) {
    if (!std::isfinite(value)) return 0;
    const double rounded = std::round(value);
    // The limits are compared as doubles before the cast, since converting a double outside int's
    // range is undefined behaviour.
    if (rounded >= 2147483647.0) return 2147483647;
    if (rounded <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(rounded);
}

// The fixed values sit at the edges: ties, the neighbours of 0.5, int's limits and subnormals.
// 0.49999999999999994 catches rounding done by adding 0.5 and truncating, because that sum becomes
// 1.0 in double arithmetic and would give 1 instead of 0.
TEST(Measures, RoundToIntIsStdRoundClampedToInt) {
    std::vector<double> values = {0.5, -0.5, 1.5, -1.5, 2.5, 0.49999999999999994, -0.49999999999999994,
                                  4503599627370495.5, 4503599627370497.0, 2147483646.5, 2147483647.4999998,
                                  2147483647.5, -2147483648.4999998, -2147483648.5, -2147483649.0, 1e-320, -1e-320,
                                  std::nextafter(0.5, 0.0), std::nextafter(-0.5, 0.0)};
    // A fixed seed, so that a failure can be repeated.
    std::mt19937_64 random(18);
    std::uniform_real_distribution<double> near(-3000.0, 3000.0);
    for (int i = 0; i < 200000; ++i) {
        values.push_back(near(random));
        values.push_back(std::round(near(random) * 4) / 4);  // quarters: ties and near ties
        double any;
        const std::uint64_t bits = random();
        // Random bits read as a double reach every kind of value, including huge ones, infinities
        // and not-a-number. memcpy does this without breaking the aliasing rules.
        std::memcpy(&any, &bits, sizeof any);
        values.push_back(any);
    }
    // ASSERT rather than EXPECT: the first mismatch ends the test instead of printing a message
    // for each of some 600,000 values.
    for (double v : values) ASSERT_EQ(RoundToInt(v), ReferenceRound(v)) << v;
}

RunStyle Style(const std::string& font, int halfPoints) {
    RunStyle s;
    s.font = font;
    s.halfPoints = halfPoints;
    return s;
}

// Moves on by one character after each hit, so overlapping matches count too: "aa" is found twice
// in "aaa".
int Count(const std::string& haystack, const std::string& needle) {
    int n = 0;
    for (std::size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++n;
    return n;
}

// Nine glyphs in three stretches of equal style give three runs. "Hello " ends in a blank and so
// needs xml:space, while "Wx" does not.
TEST(RunWriter, MergesEqualNeighboursAndSplitsOnChange) {
    XmlWriter xml;
    RunWriter runs(xml);
    const RunStyle body = Style("Arial", 24);
    RunStyle bold = body;
    bold.bold = true;
    for (const char* g : {"H", "e", "l", "l", "o", " "}) runs.add(body, g);
    runs.add(bold, "W");
    runs.add(bold, "x");
    runs.add(body, "!");
    runs.flush();
    EXPECT_EQ(runs.runCount(), 3u);
    const std::string out = xml.take();
    EXPECT_NE(out.find("<w:t xml:space=\"preserve\">Hello </w:t>"), std::string::npos) << out;
    EXPECT_NE(out.find("<w:b/><w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/></w:rPr><w:t>Wx</w:t>"), std::string::npos) << out;
    // The closing bracket in the search text keeps "<w:rPr>" from being counted as a run.
    EXPECT_EQ(Count(out, "<w:r>"), 3);
}

TEST(RunWriter, LinksWrapTheirRunsAndAChangeOfLinkEndsTheRun) {
    // Glyph by glyph: link a, a copy of a, none, b, b, a; every glyph in one style.
    const RunLink a{"rIDLink1", ""}, sameAsA{"rIDLink1", ""}, b{"", "_Toc1"};
    const struct {
        const RunLink* link;
        const char* text;
    } glyphs[] = {{&a, "A"}, {&a, "a"}, {&sameAsA, "1"}, {nullptr, "-"}, {nullptr, "+"}, {&b, "B"}, {&b, "b"}, {&a, "z"}};
    XmlWriter xml;
    RunWriter runs(xml);
    const RunStyle body = Style("Arial", 24);
    for (const auto& g : glyphs) {
        // Set before each glyph, often to the link already in force; only a real change may end
        // the run.
        runs.setLink(g.link);
        runs.add(body, g.text);
    }
    runs.setLink(nullptr);
    runs.flush();
    const std::string out = xml.take();
    // The style handed to add names no character style, so the writer itself has to supply
    // "Hyperlink" for linked runs. The plain version below must not have it.
    const std::string linked = "<w:rPr><w:rStyle w:val=\"Hyperlink\"/><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" "
                               "w:eastAsia=\"Arial\" w:cs=\"Arial\"/><w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/></w:rPr>";
    const std::string plain = "<w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:eastAsia=\"Arial\" "
                              "w:cs=\"Arial\"/><w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/></w:rPr>";
    // The closing "z" has the same link as the first run but does not touch it, so it gets a
    // hyperlink element of its own with the same id.
    EXPECT_EQ(out, "<w:hyperlink r:id=\"rIDLink1\" w:history=\"1\"><w:r>" + linked + "<w:t>Aa1</w:t></w:r></w:hyperlink>" +
                       "<w:r>" + plain + "<w:t>-+</w:t></w:r>" +
                       "<w:hyperlink w:anchor=\"_Toc1\" w:history=\"1\"><w:r>" + linked + "<w:t>Bb</w:t></w:r></w:hyperlink>" +
                       "<w:hyperlink r:id=\"rIDLink1\" w:history=\"1\"><w:r>" + linked + "<w:t>z</w:t></w:r></w:hyperlink>");
    EXPECT_EQ(runs.runCount(), 4u);
}

TEST(RunWriter, PropertiesComeFirstThenTabsAndTextInOrder) {
    XmlWriter xml;
    RunWriter runs(xml);
    const RunStyle s = Style("Arial", 24);
    runs.add(s, "a");
    // The third argument puts a tab before this text. The tab splits the text element but not the
    // run: "c" joins "b" after it, and the properties are written once.
    runs.add(s, "b", true);
    runs.add(s, "c");
    runs.flush();
    EXPECT_EQ(xml.take(),
              "<w:r><w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:eastAsia=\"Arial\" w:cs=\"Arial\"/>"
              "<w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/></w:rPr><w:t>a</w:t><w:tab/><w:t>bc</w:t></w:r>");
}

TEST(RunWriter, PropertiesInSchemaOrderAndDefaultsLeftOut) {
    RunStyle s = Style("Times", kDefaultHalfPoints);
    s.bold = s.italic = s.vanish = true;
    s.red = 0x12;
    s.spacingTwips = -3;
    s.scalePercent = 90;
    s.raiseHalfPoints = 5;
    // Replaces the default size given above; at the default, the two size elements would be left
    // out and the search for them would fail.
    s.halfPoints = 18;
    const std::string p = RunPropertiesXml(s);
    const char* order[] = {"<w:rFonts", "<w:b/>", "<w:i/>", "<w:vanish/>", "<w:color w:val=\"120000\"",
                           "<w:spacing w:val=\"-3\"", "<w:w w:val=\"90\"", "<w:position w:val=\"5\"",
                           "<w:sz w:val=\"18\"", "<w:szCs w:val=\"18\""};
    std::size_t at = 0;
    for (const char* child : order) {
        const std::size_t next = p.find(child);
        // Tested before the order, because npos is the largest possible position and a missing
        // child would otherwise pass as being in order.
        ASSERT_NE(next, std::string::npos) << child << " in " << p;
        EXPECT_GE(next, at) << child << " out of order in " << p;
        at = next;
    }
    // A style with nothing but defaults gives no text at all, not an empty w:rPr element.
    EXPECT_EQ(RunPropertiesXml(RunStyle()), "");
}

// The run properties as the XML writer builds them, element by element.
std::string ReferenceRunProperties(const RunStyle& s) {
    XmlWriter xml;
    xml.start("w:rPr");
    if (!s.characterStyle.empty()) xml.empty("w:rStyle", {{"w:val", s.characterStyle}});
    if (!s.font.empty())
        xml.empty("w:rFonts", {{"w:ascii", s.font}, {"w:hAnsi", s.font}, {"w:eastAsia", s.font}, {"w:cs", s.font}});
    if (s.bold) xml.empty("w:b");
    if (s.italic) xml.empty("w:i");
    if (s.vanish) xml.empty("w:vanish");
    // Black counts as the default colour and is left out; one non-zero part is enough to write all
    // three, so 0x12, 0xAB, 0x0F gives 12AB0F.
    if (s.red || s.green || s.blue) xml.empty("w:color", {{"w:val", Format("%02X%02X%02X", s.red, s.green, s.blue)}});
    if (s.spacingTwips) xml.empty("w:spacing", {{"w:val", std::to_string(s.spacingTwips)}});
    if (s.scalePercent != 100) xml.empty("w:w", {{"w:val", std::to_string(s.scalePercent)}});
    if (s.raiseHalfPoints) xml.empty("w:position", {{"w:val", std::to_string(s.raiseHalfPoints)}});
    if (s.halfPoints != kDefaultHalfPoints) {
        xml.empty("w:sz", {{"w:val", std::to_string(s.halfPoints)}});
        xml.empty("w:szCs", {{"w:val", std::to_string(s.halfPoints)}});
    }
    const std::string out = xml.take();
    // w:rPr is never ended explicitly, so this relies on take closing what is open. An element
    // without children means only defaults, for which RunPropertiesXml returns an empty string.
    return out == "<w:rPr/>" ? std::string() : out;
}

// The loops build 3456 styles, covering each optional property both present and absent, and a font
// name whose characters need escaping in an attribute.
TEST(RunWriter, PropertiesOfEveryCombinationAsTheXmlWriterBuildsThem) {
    std::vector<RunStyle> styles;
    for (const char* font : {"", "Arial", "A&B \"Q\" <x>"})
        for (int flags = 0; flags < 8; ++flags)
            for (unsigned colour : {0x000000u, 0x12AB0Fu, 0x0000FFu})
                for (int spacing : {0, -3, 25})
                    for (int scale : {100, 90})
                        for (int raise : {0, -5})
                            for (int size : {kDefaultHalfPoints, 18})
                                for (const char* characterStyle : {"", "Hyperlink"}) {
                                    RunStyle s = Style(font, size);
                                    // The low three bits of flags stand for bold, italic and
                                    // vanish, so 0 to 7 covers all their combinations.
                                    s.bold = flags & 1;
                                    s.italic = flags & 2;
                                    s.vanish = flags & 4;
                                    s.red = static_cast<unsigned char>(colour >> 16);
                                    s.green = static_cast<unsigned char>(colour >> 8);
                                    s.blue = static_cast<unsigned char>(colour);
                                    s.spacingTwips = spacing;
                                    s.scalePercent = scale;
                                    s.raiseHalfPoints = raise;
                                    s.characterStyle = characterStyle;
                                    styles.push_back(s);
                                }
    // Each style twice in a row and then after another: the kept last
    // properties must never stand in for a different style.
    for (std::size_t i = 0; i < styles.size(); ++i) {
        const std::string expected = ReferenceRunProperties(styles[i]);
        ASSERT_EQ(RunPropertiesXml(styles[i]), expected) << i;
        ASSERT_EQ(RunPropertiesXml(styles[i]), expected) << i;
        // 7919 shares no factor with 3456, so the index visits every style once in scattered
        // order: 0, 1007, 2014 and so on. The style asked for is thus usually far from the one
        // just before it.
        ASSERT_EQ(RunPropertiesXml(styles[(i * 7919) % styles.size()]),
                  ReferenceRunProperties(styles[(i * 7919) % styles.size()])) << i;
    }
    // Right after a style, the same style but for one property.
    const std::vector<void (*)(RunStyle&)> changes = {
        [](RunStyle& s) { s.font += "x"; },         [](RunStyle& s) { s.halfPoints += 1; },
        [](RunStyle& s) { s.red ^= 1; },            [](RunStyle& s) { s.green ^= 1; },
        [](RunStyle& s) { s.blue ^= 1; },           [](RunStyle& s) { s.bold = !s.bold; },
        [](RunStyle& s) { s.italic = !s.italic; },  [](RunStyle& s) { s.spacingTwips += 1; },
        [](RunStyle& s) { s.scalePercent += 1; },   [](RunStyle& s) { s.raiseHalfPoints += 1; },
        [](RunStyle& s) { s.vanish = !s.vanish; },  [](RunStyle& s) { s.characterStyle += "y"; }};
    // Every 37th style is enough here: 94 styles with 12 changes each.
    for (std::size_t i = 0; i < styles.size(); i += 37)
        for (std::size_t c = 0; c < changes.size(); ++c) {
            RunStyle changed = styles[i];
            changes[c](changed);
            // Comes first so that this style is the kept one when its changed copy is asked for on
            // the next line.
            ASSERT_EQ(RunPropertiesXml(styles[i]), ReferenceRunProperties(styles[i])) << i;
            ASSERT_EQ(RunPropertiesXml(changed), ReferenceRunProperties(changed)) << i << " change " << c;
        }
}

TEST(RunWriter, EmptyTextAddsNothingAndTextIsEscaped) {
    XmlWriter xml;
    RunWriter runs(xml);
    // Empty text must not open a run, and the flush that follows must write nothing: the output
    // taken at the end holds only the second text.
    runs.add(RunStyle(), "");
    runs.flush();
    EXPECT_EQ(runs.runCount(), 0u);
    runs.add(RunStyle(), "a<b&c");
    runs.flush();
    EXPECT_EQ(xml.take(), "<w:r><w:t>a&lt;b&amp;c</w:t></w:r>");
}

// Blanks at either end or two in a row need the attribute; a single blank between words does not,
// and neither does empty text.
TEST(RunWriter, PreservedSpaceOnlyWhereBlanksWouldBeLost) {
    const std::pair<const char*, bool> cases[] = {
        {"word", false}, {"two words", false}, {" lead", true}, {"trail ", true}, {"a  b", true}, {"", false},
        {" ", true}};
    for (const auto& c : cases) EXPECT_EQ(NeedsPreservedSpace(c.first), c.second) << '"' << c.first << '"';
}

}  // namespace
}  // namespace lexaro
