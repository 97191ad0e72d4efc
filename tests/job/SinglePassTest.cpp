// One interpretation of a page feeds the text and the picture device; the
// .docx must be the one the page drawn once per device gives, part for part.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "docx/ZipLibrary.h"
#include "job/ConvertJob.h"
#include "job/Paths.h"
#include "job/ResultCodes.h"
#include "language/LanguageData.h"

using namespace lexaro;
using testsupport::ReadZip;
using testsupport::TempDir;

namespace {

const std::string kFixtures = LEXARO_FIXTURES;

class SinglePassTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(BindZipLibrary(LEXARO_APP_DIR, zip_)); }

    // The language data, so that CJK text is mapped and not dropped.
    void SetUp() override { ExtractLanguageFiles(WithSlash(dir_.path()) + "data/"); }
    static void TearDownTestSuite() { UnbindZipLibrary(zip_); }

    // Converts every page into its own output folder; the .docx path.
    std::string Convert(const std::string& fixture, bool singlePass, const std::string& folder) {
        EXPECT_TRUE(MakeDirs(folder));
        ConvertJob job(zip_);
        job.setSinglePass(singlePass);
        const int pages = job.open(kFixtures + fixture, WithSlash(dir_.path()) + "data/CMAP/cmapfile", folder, "");
        if (pages < 1) return std::string();
        for (int page = 1; page <= pages; ++page) EXPECT_EQ(job.convertPage(page, page == pages), kJobOk) << page;
        return job.finish();
    }

    static ZipLibrary zip_;
    TempDir dir_;
};

ZipLibrary SinglePassTest::zip_;

}  // namespace

TEST_F(SinglePassTest, EveryPartEqualsTheOnePerDeviceForm) {
    // Text of every kind, CJK writing modes, and every picture and shape path
    // (patterns, shadings, inline and soft-masked images, clips).
    struct Case {
        const char* fixture;
        const char* mark;  // what the document must hold, so equal parts are not two empty pages
    };
    const Case cases[] = {
        {"plain.pdf", "<w:t"}, {"sample_like.pdf", "<w:t"}, {"ten-pages.pdf", "<w:t"},
        {"text_fonts.pdf", "<w:t"}, {"text_glyphs.pdf", "<w:t"}, {"text_special.pdf", "<w:t"},
        {"two_columns.pdf", "<w:t"}, {"cjk/cairo-noto-cjk.pdf", "<w:t"}, {"cjk/cns1-B5pc-V.pdf", "<w:t"},
        {"cjk/gb1-GBpc-EUC-H.pdf", "<w:t"}, {"cjk/japan1-78-RKSJ-V.pdf", "<w:t"},
        {"cjk/korea1-KSCms-UHC-H.pdf", "<w:t"}, {"pictures/axial.pdf", "<w:pict"},
        {"pictures/bilevel.pdf", "<w:pict"}, {"pictures/clipped.pdf", "<w:pict"},
        {"pictures/inline_jpeg.pdf", "<w:pict"}, {"pictures/jpeg_cmyk.pdf", "<w:pict"},
        {"pictures/jpeg_gray.pdf", "<w:pict"}, {"pictures/jpeg_rgb.pdf", "<w:pict"},
        {"pictures/paint_cases.pdf", "<w:pict"}, {"pictures/shapes.pdf", "<w:pict"},
        {"pictures/soft_mask.pdf", "<w:pict"}, {"pictures/tiling.pdf", "<w:pict"},
        {"pictures/transforms.pdf", "<w:pict"}, {"pictures/two_pages.pdf", "<w:pict"},
        {"pictures/band_clip.pdf", "<w:pict"}, {"pictures/bar_chart.pdf", "<w:pict"},
        {"pictures/fill_stroke.pdf", "<w:pict"}, {"pictures/huge_image.pdf", "<w:pict"},
        {"pictures/logo_pages.pdf", "<w:pict"}, {"pictures/radial.pdf", "<w:pict"},
        {"pictures/shading_kinds.pdf", "<w:pict"}, {"pictures/soft_mask_fill.pdf", "<w:pict"},
        {"pictures/stencil_rule.pdf", "<w:pict"}, {"pictures/white_inset.pdf", "<w:pict"},
        {"odd_sizes.pdf", "<w:t"}};
    for (const Case& c : cases) {
        const std::string fixture = c.fixture;
        SCOPED_TRACE(fixture);
        const std::string twoPasses = Convert(fixture, false, dir_ / "two");
        const std::string onePass = Convert(fixture, true, dir_ / "one");
        ASSERT_FALSE(twoPasses.empty());
        ASSERT_FALSE(onePass.empty());
        const auto expected = ReadZip(twoPasses);
        const auto actual = ReadZip(onePass);
        ASSERT_TRUE(expected.ok);
        ASSERT_TRUE(actual.ok);
        EXPECT_EQ(actual.names, expected.names);
        for (const auto& [name, data] : expected.data) {
            const auto found = actual.data.find(name);
            ASSERT_NE(found, actual.data.end()) << name;
            // Not EXPECT_EQ on the text: a document part runs to megabytes.
            EXPECT_TRUE(found->second == data) << name << " differs";
        }
        EXPECT_NE(expected.data.at("word/document.xml").find(c.mark), std::string::npos);
        DeleteTree(dir_ / "two");
        DeleteTree(dir_ / "one");
    }
}
