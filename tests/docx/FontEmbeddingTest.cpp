#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <set>
#include <string>

#include "TestSupport.h"
#include "docx/DocumentFonts.h"
#include "docx/FontEmbedding.h"
#include "docx/TemplateParts.h"
#include "job/Paths.h"
#include "text/FontconfigFamily.h"

namespace lexaro {
namespace {

TEST(FontEmbedding, PermissionsFromFsType) {
    struct Case {
        std::uint16_t fsType;
        EmbeddingPermission permission;
        bool mayEmbed;
    } cases[] = {
        {0x0000, EmbeddingPermission::Installable, true},
        {0x0002, EmbeddingPermission::Restricted, false},
        {0x0004, EmbeddingPermission::PreviewAndPrint, true},
        {0x0008, EmbeddingPermission::Editable, true},
        {0x000C, EmbeddingPermission::Editable, true},          // older tables: the least restrictive bit
        {0x0006, EmbeddingPermission::PreviewAndPrint, true},
        {0x0102, EmbeddingPermission::Restricted, false},       // no subsetting does not lift the restriction
        {0x0208, EmbeddingPermission::BitmapOnly, false},       // outlines may not be carried
        {0x0001, EmbeddingPermission::Installable, true},       // the reserved bit says nothing
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EmbeddingPermissionOf(c.fsType), c.permission) << std::hex << c.fsType;
        EXPECT_EQ(MayEmbed(c.fsType), c.mayEmbed) << std::hex << c.fsType;
    }
    EXPECT_TRUE(MaySubset(0x0008));
    EXPECT_FALSE(MaySubset(0x0108));
}

TEST(FontEmbedding, ObfuscationXorsTheFirst32BytesWithTheKeyReversed) {
    std::string font(40, '\0');
    for (std::size_t k = 0; k < font.size(); ++k) font[k] = static_cast<char>(k);
    const std::string original = font;
    ASSERT_TRUE(ObfuscateFont(font, "{00112233-4455-6677-8899-AABBCCDDEEFF}"));
    // The key's last byte (FF) goes with the font's first, its first (00)
    // with the sixteenth; the pattern repeats for bytes 16..31.
    for (std::size_t k = 0; k < 32; ++k) {
        const unsigned char key = static_cast<unsigned char>(0xFF - 0x11 * (k % 16));
        EXPECT_EQ(static_cast<unsigned char>(font[k]), static_cast<unsigned char>(original[k] ^ key)) << k;
    }
    EXPECT_EQ(font.substr(32), original.substr(32));
    ASSERT_TRUE(ObfuscateFont(font, "{00112233-4455-6677-8899-AABBCCDDEEFF}"));
    EXPECT_EQ(font, original);
}

TEST(FontEmbedding, MalformedKeysAndShortFontsAreRefused) {
    std::string font(64, 'x');
    const std::string original = font;
    for (const char* key : {"", "00112233-4455-6677-8899-AABBCCDDEEFF", "{00112233-4455-6677-8899-AABBCCDDEEF}",
                            "{0011223344-55-6677-8899-AABBCCDDEEFF}", "{00112233-4455-6677-8899-AABBCCDDEEFG}"}) {
        EXPECT_FALSE(ObfuscateFont(font, key)) << key;
        EXPECT_EQ(font, original) << key;
    }
    std::string shortFont(31, 'x');
    EXPECT_FALSE(ObfuscateFont(shortFont, "{00112233-4455-6677-8899-AABBCCDDEEFF}"));
}

TEST(FontEmbedding, KeysAreWellFormedAndFollowTheBytes) {
    const std::string a = FontKeyFor("font one"), b = FontKeyFor("font two");
    EXPECT_EQ(a, FontKeyFor("font one"));
    EXPECT_NE(a, b);
    std::string font(64, 'x');
    EXPECT_TRUE(ObfuscateFont(font, a)) << a;
    EXPECT_EQ(a.size(), 38u);
}

TEST(FontEmbedding, SubsetHoldsTheCharactersShownAndFewOthers) {
    const InstalledFace face = InstalledFaceFor("Liberation Serif", false, false);
    ASSERT_FALSE(face.path.empty());
    const std::string subset = SubsetFace(face.path, face.index, {'A', 'b', 0xE9});
    ASSERT_FALSE(subset.empty());
    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face ft = nullptr;
    ASSERT_EQ(FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(subset.data()),
                                 static_cast<FT_Long>(subset.size()), 0, &ft), 0);
    EXPECT_STREQ(ft->family_name, "Liberation Serif");  // readers find it under its own name
    EXPECT_NE(FT_Get_Char_Index(ft, 'A'), 0u);
    EXPECT_NE(FT_Get_Char_Index(ft, 'b'), 0u);
    EXPECT_NE(FT_Get_Char_Index(ft, 0xE9), 0u);
    EXPECT_EQ(FT_Get_Char_Index(ft, 'z'), 0u);
    EXPECT_LE(ft->num_glyphs, 10);
    FT_Done_Face(ft);
    FT_Done_FreeType(library);
    EXPECT_TRUE(SubsetFace("/no/such/font.ttf", 0, {'A'}).empty());
}

TEST(FontEmbedding, SubsetOfAFaceInACollection) {
    const InstalledFace face = InstalledFaceFor("Noto Sans CJK JP", false, false);
    if (face.path.empty()) GTEST_SKIP() << "no Noto Sans CJK JP installed";
    const std::string subset = SubsetFace(face.path, face.index, {0x65E5, 0x672C});  // 日本
    ASSERT_FALSE(subset.empty());
    EXPECT_LT(subset.size(), 100000u);
    EXPECT_NE(subset.compare(0, 4, "ttcf"), 0);  // one face, not a collection
}

TEST(DocumentFonts, CarriesEmbeddableFacesWithTheirRelationshipsTypesAndSettings) {
    testsupport::TempDir package;
    ASSERT_EQ(WriteTemplateParts(package.path(), true), 0);
    FontUsage usage(true);
    usage.noteRun("Liberation Serif", false, false, "Ab");
    usage.noteRun("Liberation Serif", true, false, "c");
    usage.noteRun("No Such Font Anywhere 12345", false, false, "x");
    std::vector<std::string> notEmbedded;
    ASSERT_TRUE(WriteDocumentFonts(package.path(), usage, true, &notEmbedded));
    EXPECT_EQ(notEmbedded, (std::vector<std::string>{"No Such Font Anywhere 12345 (regular): no installed face"}));
    EXPECT_TRUE(FileExists(package / "word/fonts/font1.odttf"));
    EXPECT_TRUE(FileExists(package / "word/fonts/font2.odttf"));  // the bold face is a file of its own
    EXPECT_FALSE(FileExists(package / "word/fonts/font3.odttf"));
    const std::string table = testsupport::ReadFile(package / "word/fontTable.xml");
    EXPECT_NE(table.find("<w:embedRegular r:id=\"rId1\" w:fontKey=\"{"), std::string::npos) << table;
    EXPECT_NE(table.find("<w:embedBold r:id=\"rId2\" w:fontKey=\"{"), std::string::npos) << table;
    EXPECT_NE(testsupport::ReadFile(package / "word/_rels/fontTable.xml.rels").find("Target=\"fonts/font2.odttf\""),
              std::string::npos);
    const std::string types = testsupport::ReadFile(package / "[Content_Types].xml");
    EXPECT_NE(types.find("<Default Extension=\"odttf\" ContentType=\"application/vnd.openxmlformats-"
                         "officedocument.obfuscatedFont\"/></Types>"),
              std::string::npos);
    const std::string settings = testsupport::ReadFile(package / "word/settings.xml");
    EXPECT_NE(settings.find("<w:zoom w:percent=\"100\"/><w:embedTrueTypeFonts/><w:saveSubsetFonts/>"
                            "<w:bordersDoNotSurroundHeader/>"),
              std::string::npos);
}

TEST(DocumentFonts, NothingEmbeddableLeavesThePackageAsItWas) {
    testsupport::TempDir package;
    ASSERT_EQ(WriteTemplateParts(package.path(), true), 0);
    const std::string types = testsupport::ReadFile(package / "[Content_Types].xml");
    const std::string settings = testsupport::ReadFile(package / "word/settings.xml");
    FontUsage usage(true);
    usage.noteRun("No Such Font Anywhere 12345", true, true, "x");
    usage.noteFont("Liberation Serif");  // a paragraph mark's font: no face of it shows
    std::vector<std::string> notEmbedded;
    ASSERT_TRUE(WriteDocumentFonts(package.path(), usage, true, &notEmbedded));
    EXPECT_EQ(notEmbedded.size(), 1u);
    EXPECT_FALSE(IsDirectory(package / "word/fonts"));
    EXPECT_FALSE(FileExists(package / "word/_rels/fontTable.xml.rels"));
    EXPECT_EQ(testsupport::ReadFile(package / "[Content_Types].xml"), types);
    EXPECT_EQ(testsupport::ReadFile(package / "word/settings.xml"), settings);
    EXPECT_NE(testsupport::ReadFile(package / "word/fontTable.xml").find("w:name=\"Liberation Serif\""),
              std::string::npos);
}

}  // namespace
}  // namespace lexaro
