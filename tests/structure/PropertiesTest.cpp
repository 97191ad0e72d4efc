#include <gtest/gtest.h>

#include <tinyxml2.h>

#include <string>

#include "structure/DocumentProperties.h"
#include "structure/PageLinks.h"
#include "structure/PdfDate.h"
#include "structure/TextString.h"

using namespace lexaro;

TEST(PdfTextToUtf8, DecodesEveryTextStringEncoding) {
    const struct {
        std::string bytes;
        std::string utf8;
    } cases[] = {
        {"plain", "plain"},
        {"Zo\xeb \xc5", "Zo\xc3\xab \xc3\x85"},                    // PDFDocEncoding agrees with Latin-1 here
        {"a\x84" "b\x92", "a\xe2\x80\x94" "b\xe2\x84\xa2"},        // em dash and trade mark differ from Latin-1
        {"\x7f", "\xef\xbf\xbd"},                                  // undefined code: replacement character
        {std::string("\xfe\xff\x00\xdc\x00\x62", 6), "\xc3\x9c" "b"},
        {std::string("\xfe\xff\xd8\x3d\xde\x00", 6), "\xf0\x9f\x98\x80"},  // surrogate pair
        {std::string("\xfe\xff\xd8\x3d\x00\x41", 6), "\xef\xbf\xbd" "A"},  // lone high surrogate
        {std::string("\xfe\xff\x00\x41\x00", 5), "A\xef\xbf\xbd"},         // odd trailing byte
        {"\xef\xbb\xbf" "caf\xc3\xa9", "caf\xc3\xa9"},
        {"\xef\xbb\xbf" "bad\xc3", "bad\xef\xbf\xbd"},
    };
    for (const auto& c : cases) EXPECT_EQ(PdfTextToUtf8(c.bytes), c.utf8) << c.bytes;
}

TEST(PdfDate, BecomesW3cdtfInUtc) {
    const struct {
        const char* pdf;
        const char* w3c;
    } cases[] = {
        {"D:20240102030405+02'00'", "2024-01-02T01:04:05Z"},
        {"D:20240601120000Z", "2024-06-01T12:00:00Z"},
        {"D:20231231233000-05'30'", "2024-01-01T05:00:00Z"},  // crosses the year
        {"D:2024", "2024-01-01T00:00:00Z"},
        {"20240229", "2024-02-29T00:00:00Z"},
        {"D:20230229", ""},  // no such day
        {"D:2024130", ""},
        {"yesterday", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(PdfDateToW3cdtf(c.pdf), c.w3c) << c.pdf;
}

TEST(XmpDate, BecomesW3cdtfInUtc) {
    const struct {
        const char* xmp;
        const char* w3c;
    } cases[] = {
        {"2023-03-04T05:06:07-05:00", "2023-03-04T10:06:07Z"},
        {"2023-03-04T05:06:07.123+01:00", "2023-03-04T04:06:07Z"},
        {"2023-03-04T05:06Z", "2023-03-04T05:06:00Z"},
        {"2023-03", "2023-03-01T00:00:00Z"},
        {"2023-03-04T05", ""},
        {"2023-03-04 junk", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(XmpDateToW3cdtf(c.xmp), c.w3c) << c.xmp;
}

TEST(XmpProperties, ReadsElementsAttributesAndAlternatives) {
    const std::string xmp =
        "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description rdf:about=\"\" xmlns:d=\"http://purl.org/dc/elements/1.1/\""
        " xmlns:p=\"http://ns.adobe.com/pdf/1.3/\" p:Keywords=\"a, b\">"
        "<d:title><rdf:Alt><rdf:li xml:lang=\"fr\">Titre</rdf:li>"
        "<rdf:li xml:lang=\"x-default\">Title</rdf:li></rdf:Alt></d:title>"
        "<d:creator><rdf:Seq><rdf:li>One</rdf:li><rdf:li>Two</rdf:li></rdf:Seq></d:creator>"
        "<d:description><rdf:Alt><rdf:li xml:lang=\"x-default\">About</rdf:li></rdf:Alt></d:description>"
        "</rdf:Description>"
        "<rdf:Description xmlns:xap=\"http://ns.adobe.com/xap/1.0/\"><xap:CreateDate>2020-01-01T00:00:00+01:00"
        "</xap:CreateDate></rdf:Description>"
        // Same local name in a foreign namespace: not a title.
        "<rdf:Description xmlns:o=\"urn:other\"><o:title>Wrong</o:title></rdf:Description>"
        "</rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
    const DocumentProperties p = ParseXmpProperties(xmp);
    EXPECT_EQ(p.title, "Title");
    EXPECT_EQ(p.creator, "One; Two");
    EXPECT_EQ(p.subject, "About");
    EXPECT_EQ(p.keywords, "a, b");
    EXPECT_EQ(p.created, "2019-12-31T23:00:00Z");
    EXPECT_TRUE(p.modified.empty());
    EXPECT_TRUE(ParseXmpProperties("<not xml").empty());
}

TEST(CoreProperties, EscapesTextAndLeavesAbsentFieldsOut) {
    DocumentProperties p;
    p.title = "A & B <c> \"d\"";
    p.creator = "Zo\xc3\xab";
    p.modified = "2024-06-01T12:00:00Z";
    const std::string xml = CorePropertiesXml(p);
    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.Parse(xml.c_str()), tinyxml2::XML_SUCCESS) << xml;
    const tinyxml2::XMLElement* root = doc.RootElement();
    EXPECT_STREQ(root->FirstChildElement("dc:title")->GetText(), "A & B <c> \"d\"");
    EXPECT_STREQ(root->FirstChildElement("dc:creator")->GetText(), "Zo\xc3\xab");
    const tinyxml2::XMLElement* modified = root->FirstChildElement("dcterms:modified");
    ASSERT_NE(modified, nullptr);
    EXPECT_STREQ(modified->Attribute("xsi:type"), "dcterms:W3CDTF");
    EXPECT_EQ(root->FirstChildElement("dcterms:created"), nullptr);
    EXPECT_EQ(root->FirstChildElement("cp:keywords"), nullptr);
}

TEST(ExternalAddress, OnlyWebAndMailSchemesPass) {
    const struct {
        const char* uri;
        bool safe;
    } cases[] = {
        {"http://example.com", true},       {"HTTPS://example.com/a?b=1&c=2", true},
        {"mailto:a@example.org", true},     {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},      {"ftp://example.com", false},
        {"example.com", false},             {"http://", false},
        {"http://a\nb", false},             {" javascript:x", false},
        {"", false},                        {"mailto:", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsSafeExternalAddress(c.uri), c.safe) << c.uri;
}
