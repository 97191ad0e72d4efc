#include <gtest/gtest.h>

#include "docx/XmlWriter.h"

using lexaro::XmlWriter;

TEST(XmlWriter, WritesAttributesInOrderAndClosesEmptyElements) {
    XmlWriter xml;
    xml.start("w:p");
    xml.start("w:pPr");
    xml.empty("w:spacing", {{"w:before", "0"}, {"w:after", "0"}});
    xml.end();
    xml.start("w:t");
    xml.attr("xml:space", "preserve");
    xml.text(" ");
    xml.end();
    xml.start("w:t");
    xml.end();
    xml.end();
    EXPECT_EQ(xml.str(),
              "<w:p><w:pPr><w:spacing w:before=\"0\" w:after=\"0\"/></w:pPr>"
              "<w:t xml:space=\"preserve\"> </w:t><w:t/></w:p>");
}

TEST(XmlWriter, EscapesMarkupAndDropsForbiddenControlCharacters) {
    XmlWriter xml;
    xml.start("a");
    xml.attr("v", "\"<&>\"");
    xml.text(std::string("x<y & z\x01\x0b\tq"));
    xml.end();
    EXPECT_EQ(xml.str(), "<a v=\"&quot;&lt;&amp;&gt;&quot;\">x&lt;y &amp; z\tq</a>");
}

TEST(XmlWriter, FormatsNumbersInTheCLocaleStyle) {
    EXPECT_EQ(lexaro::Format("%f", 12.0 * 2), "24.000000");
    EXPECT_EQ(lexaro::Format("%.3f", 0.5 * 200), "100.000");
    EXPECT_EQ(lexaro::Format("%02X%02X%02X", 255, 0, 128), "FF0080");
    EXPECT_EQ(lexaro::Format("%s", std::string(300, 'x').c_str()).size(), 300u);
}

TEST(XmlWriter, ReusedAfterClearWritesWhatAFreshWriterWrites) {
    auto write = [](XmlWriter& xml, const char* text) {
        xml.start("w:p");
        xml.start("w:r");
        xml.attr("a", text);
        xml.start("w:t");
        xml.text(text);
    };
    XmlWriter reused;
    write(reused, "first page, left open & long enough to grow the buffer");
    reused.finish();
    reused.clear();
    write(reused, "x<y");
    XmlWriter fresh;
    write(fresh, "x<y");
    EXPECT_EQ(reused.finish(), fresh.take());
    EXPECT_EQ(reused.str(), "<w:p><w:r a=\"x&lt;y\"><w:t>x&lt;y</w:t></w:r></w:p>")
        << "finish closes what was open, the text stays until clear";
    reused.clear();
    reused.start("b");
    reused.clear();
    EXPECT_EQ(reused.depth(), 0u);
    reused.text("a");
    EXPECT_EQ(reused.str(), "a") << "no start tag left open from before the clear";
}
