#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Utf8.h"
#include "docx/FlowEmission.h"
#include "Records.h"

using namespace lexaro;
using lexaro_test::Glyphs;

namespace {

// One glyph per character of text, 5 points wide, from x on the baseline.
void Line(std::vector<CharRecord>& records, const std::string& text, double x, double baseline) {
    Glyphs g;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t from = at;
        NextUtf8CodePoint(text, at);
        g.add(records, "x", x, baseline);
        records.back().text = text.substr(from, at - from);
        x += g.glyphWidth;
    }
}

// The page's text as the paragraphs' runs hold it.
std::string FlowText(std::vector<CharRecord> records) {
    EmissionState state;
    state.lastPageFlag = true;
    FlowDocument document;
    XmlWriter xml;
    std::vector<PageGraphic> pictures;
    EmitFlowPage(state, document, 1, records, xml, pictures);
    const std::string out = xml.take();
    std::string text;
    for (auto at = out.find("<w:t"); at != std::string::npos; at = out.find("<w:t", at + 1)) {
        if (out.compare(at, 5, "<w:t>") != 0 && out.compare(at, 5, "<w:t ") != 0) continue;
        const auto open = out.find('>', at) + 1;
        text += out.substr(open, out.find("</w:t>", open) - open);
    }
    return text;
}

}  // namespace

// Two lines of one paragraph meet at a hyphen: it becomes a soft hyphen
// when it only split a word (lower-case letters on both sides, in Latin,
// German or Cyrillic text); otherwise it stays, and no blank is added.
TEST(EmitFlowPage, LineEndHyphens) {
    struct Case {
        const char* first;
        const char* second;
        const char* text;
    };
    const Case cases[] = {
        {"aaaa bbbb cccc exam-", "ple dddd eeee ffff gggg", "aaaa bbbb cccc exam\u00ADple dddd eeee ffff gggg"},
        {"aaaa bbbb cccc Stra\u00DFen-", "bahn dddd eeee ffff gg", "aaaa bbbb cccc Stra\u00DFen\u00ADbahn dddd eeee ffff gg"},
        {"aaaa bbbb cccc \u043F\u0435\u0440\u0435-", "\u0432\u043E\u0434 dddd eeee ffff ggg",
         "aaaa bbbb cccc \u043F\u0435\u0440\u0435\u00AD\u0432\u043E\u0434 dddd eeee ffff ggg"},
        {"aaaa bbbb cccc Jean-", "Paul dddd eeee ffff gggg", "aaaa bbbb cccc Jean-Paul dddd eeee ffff gggg"},
        {"aaaa bbbb cccc COVID-", "19 dddd eeee ffff ggggg", "aaaa bbbb cccc COVID-19 dddd eeee ffff ggggg"},
        {"aaaa bbbb cccc dddd", "eeeeeeeeee ffff gggg hhhh", "aaaa bbbb cccc dddd eeeeeeeeee ffff gggg hhhh"},
    };
    for (const Case& c : cases) {
        std::vector<CharRecord> records;
        Line(records, c.first, 72, 100);
        Line(records, c.second, 72, 112);
        EXPECT_EQ(FlowText(records), c.text) << c.first;
    }
}
