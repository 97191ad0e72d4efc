#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/PdfFontName.h"

using namespace lexaro;

TEST(PdfFontName, WeightAndSlantFromTheName) {
    struct Case {
        const char* name;
        bool bold, italic;
    };
    const Case cases[] = {
        {"CMBX10", true, false},          {"CMTI10", false, true},
        {"CMBXTI10", true, true},         {"CMSL12", false, true},
        {"CMMI10", false, true},          {"CMSSBX10", true, false},
        {"CMR10", false, false},          {"CMTT9", false, false},
        {"ecbx1200", true, false},        {"SFTI1000", false, true},
        {"NimbusRomNo9L-Medi", true, false}, {"NimbusRomNo9L-MediItal", true, true},
        {"NimbusRomNo9L-ReguItal", false, true}, {"MyriadPro-Semibold", true, false},
        {"MinionPro-SemiboldIt", true, true}, {"ITCGaramond-Demi", true, false},
        {"Helvetica-Oblique", false, true}, {"Helvetica-BoldOblique", true, true},
        {"LMRomanSlant10-Regular", false, true}, {"LMRomanDemi10-Regular", true, false},
        {"URWPalladioL-Slanted", false, true}, {"Arial-BoldItalicMT", true, true},
        {"Arial,Bold", true, false},
        // Not bold or italic: no style word, or one that only looks like one.
        {"Times-Roman", false, false},    {"Courier", false, false},
        {"HelveticaNeue-Medium", false, false}, {"SegoeUI-Semilight", false, false},
        {"RobotoSlab-Regular", false, false}, {"Italiana-Regular", false, false},
        {"CMYK", false, false},           {"", false, false},
    };
    for (const Case& c : cases) {
        const FontNameStyle style = StyleFromFontName(c.name);
        EXPECT_EQ(style.bold, c.bold) << c.name;
        EXPECT_EQ(style.italic, c.italic) << c.name;
    }
}

TEST(PdfFontName, FamiliesToAskFor) {
    struct Case {
        const char* name;
        std::vector<std::string> queries;
    };
    const Case cases[] = {
        {"Helvetica-BoldOblique", {"Helvetica"}},
        {"Times-Italic", {"Times"}},
        {"Courier", {"Courier"}},
        {"ZapfDingbats", {"ZapfDingbats"}},
        {"NimbusSanL-Regu", {"Helvetica"}},
        {"ArialMT", {"Arial"}},
        {"TimesNewRomanPS-BoldMT", {"Times New Roman"}},
        {"CMBX10", {"Latin Modern Roman", "Times New Roman"}},
        {"CMTT10", {"Latin Modern Mono", "Courier New"}},
        {"CMSS12", {"Latin Modern Sans", "Arial"}},
        {"LMRoman10-Regular", {"Latin Modern Roman", "Times New Roman"}},
        {"Garamond-Bold", {"Garamond"}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(FamilyQueries(c.name), c.queries) << c.name;
}
