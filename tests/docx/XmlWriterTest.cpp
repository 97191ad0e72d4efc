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
