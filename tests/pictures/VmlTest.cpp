#include <gtest/gtest.h>

#include <set>

#include "PictureTestSupport.h"
#include "pictures/PicturePlacement.h"
#include "pictures/ShapePreparation.h"
#include "docx/TemplateParts.h"

using namespace lexaro;
using namespace lexaro::test;

namespace {

PageGraphic Picture(const std::string& file, const std::string& relId) {
    PageGraphic g;
    g.filePath = file;
    g.mediaName = FileNameOf(file);
    g.relationshipId = relId;
    g.left = 10;
    g.top = 20;
    g.width = 30;
    g.height = 40;
    return g;
}

}  // namespace

TEST(Vml, PictureWithMirrorAndTurn) {
    PageGraphic g = Picture("/x/page1-Image-000.png", "rID10000");
    g.rotation = 330.7;
    g.flipY = true;
    XmlWriter xml;
    EmitPageGraphics({g}, xml);
    EXPECT_EQ(xml.take(),
              "<w:r><w:pict><v:shape type=\"#_x0000_t75\" stroked=\"f\" style=\"position:absolute;margin-left:10.00pt;"
              "margin-top:20.00pt;width:30.00pt;height:40.00pt;rotation:330;flip:y;z-index:-251661312;"
              "mso-position-horizontal-relative:page;mso-position-vertical-relative:page\">"
              "<v:imagedata o:title=\"page1-Image-000.png\" r:id=\"rID10000\"/></v:shape></w:pict></w:r>");
}

TEST(Vml, ShapeElementsAndStyles) {
    PageGraphic g;
    g.isShape = true;
    g.strokeRgb = {0x12, 0xAB, 0x00};
    g.strokeWeight = 1.5;
    PathSegment a, b;
    a.kind = PathSegment::kMove;
    a.points[0] = {300, 100};
    a.pointCount = 1;
    b.kind = PathSegment::kLine;
    b.points[0] = {100, 110};
    b.pointCount = 1;
    g.segments = {a, b};
    PrepareShape(g);
    XmlWriter xml;
    EmitPageGraphics({PageGraphic(), g}, xml);  // second record: z-index one up
    EXPECT_EQ(xml.take(),
              "<w:r><w:pict><v:group coordsize=\"4000,200\" coordorigin=\"2000,2000\" style=\"position:absolute;"
              "margin-left:100.00pt;margin-top:100.00pt;width:200.00pt;height:10.00pt;"
              "mso-position-horizontal-relative:page;mso-position-vertical-relative:page;z-index:-251661311\">"
              "<v:shape path=\" m6000,2000 l2000,2200e\" style=\"position:absolute;left:2000.00pt;"
              "top:2000.00pt;width:4000.00pt;height:200.00pt\" coordorigin=\"2000,2000\" coordsize=\"4000,200\" "
              "filled=\"f\" stroked=\"t\" strokeweight=\"1.50pt\" strokecolor=\"#12AB00\">"
              "<v:path arrowok=\"t\"/></v:shape><w10:wrap type=\"none\"/></v:group></w:pict></w:r>");
}

TEST(Vml, SoftMasksUnregisteredAndEmptyPicturesAreNotWritten) {
    PageGraphic mask = Picture("/x/m.png", "rID1");
    mask.isSoftMask = true;
    PageGraphic unregistered = Picture("/x/u.png", "");
    PageGraphic empty = Picture("/x/e.png", "rID2");
    empty.width = empty.height = 0;
    XmlWriter xml;
    EmitPageGraphics({mask, unregistered, empty}, xml);
    EXPECT_EQ(xml.take(), "");
}

TEST(Vml, RelationshipIdsStayUniqueBeyond9999RecordsAndForRepeatedPages) {
    EXPECT_EQ(RelationshipId(3, 0, 0), "rID30000");
    EXPECT_EQ(RelationshipId(2, 1, 0), "rID20001");
    EXPECT_EQ(RelationshipId(1, 9999, 0), "rID19999");
    std::set<std::string> ids;
    size_t count = 0;
    for (int page : {1, 2, 3})
        for (size_t index : {0, 1, 9999, 10000, 10001, 20000})
            for (int visit : {0, 1, 2}) {
                ids.insert(RelationshipId(page, index, visit));
                ++count;
            }
    EXPECT_EQ(ids.size(), count);
}

TEST(Vml, RegisteringPage2ShapeThenPictureGivesRid20001) {
    TempFolder tmp;
    const std::string package = tmp.path() + "pkg/";
    ASSERT_EQ(WriteTemplateParts(package), 0);
    DisplayedPages shown = Display(Fixture("shapes.pdf"), tmp.path() + "images/");
    std::vector<PageGraphic> page2 = shown.pages.at(1);
    ASSERT_EQ(page2.size(), 2u);
    ASSERT_TRUE(page2[0].isShape);
    RegisterPictures(page2, 2, package);
    EXPECT_EQ(page2[1].relationshipId, "rID20001");
    EXPECT_EQ(ReadAll(package + "word/media/" + page2[1].mediaName), ReadAll(page2[1].filePath));
    const std::string rels = ReadAll(package + "word/_rels/document.xml.rels");
    EXPECT_NE(rels.find("<Relationship Id=\"rID20001\" "
                        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
                        "Target=\"media/" + page2[1].mediaName + "\"/></Relationships>"),
              std::string::npos);
    XmlWriter xml;
    EmitPageGraphics(page2, xml);
    EXPECT_NE(xml.take().find("r:id=\"rID20001\""), std::string::npos);
}

TEST(Vml, PictureWhoseFileIsMissingGetsNoRelationship) {
    TempFolder tmp;
    const std::string package = tmp.path() + "pkg/";
    ASSERT_EQ(WriteTemplateParts(package), 0);
    const std::string before = ReadAll(package + "word/_rels/document.xml.rels");
    std::vector<PageGraphic> list = {Picture(tmp.path() + "gone.png", "")};
    list[0].pageNumber = 1;
    RegisterPictures(list, 1, package);
    EXPECT_EQ(list[0].relationshipId, "");
    EXPECT_EQ(ReadAll(package + "word/_rels/document.xml.rels"), before);
}

TEST(Vml, RepeatedPageGetsDistinctRelationshipIds) {
    TempFolder tmp;
    const std::string package = tmp.path() + "pkg/";
    ASSERT_EQ(WriteTemplateParts(package), 0);
    DisplayedPages shown = Display(Fixture("jpeg_rgb.pdf"), tmp.path() + "images/", {1, 1});
    ASSERT_EQ(shown.pages.size(), 2u);
    RegisterPictures(shown.pages[0], 1, package);
    RegisterPictures(shown.pages[1], 1, package);
    EXPECT_EQ(shown.pages[0][0].relationshipId, "rID10000");
    EXPECT_EQ(shown.pages[1][0].relationshipId, "rID1p0v1");
    EXPECT_NE(shown.pages[0][0].mediaName, shown.pages[1][0].mediaName);
}

// Upright rectangles crop an upright picture: the placement shrinks to what
// they show and the hidden shares are written as the picture's crop; any
// other clip or a turned picture is left to pixel cutting.
TEST(Vml, RectangularClipsCropThePictureThroughItsCropSettings) {
    const auto rectangle = [](double x0, double y0, double x1, double y1) {
        ClipPolygon c;
        c.rings = {{{float(x0), float(y0)}, {float(x1), float(y0)}, {float(x1), float(y1)}, {float(x0), float(y1)}}};
        c.xMin = x0, c.yMin = y0, c.xMax = x1, c.yMax = y1;
        return c;
    };
    ClipPolygon triangle = rectangle(0, 0, 100, 100);
    triangle.rings = {{{0, 0}, {100, 0}, {50, 100}}};
    const struct {
        const char* what;
        std::vector<ClipPolygon> clips;
        double rotation;
        bool cropped;
        std::array<double, 4> box, crop;  // left, top, width, height; shares hidden left, top, right, bottom
    } cases[] = {
        {"one rectangle", {rectangle(20, 40, 30, 60)}, 0, true, {20, 40, 10, 20}, {1.0 / 3, 0.5, 1.0 / 3, 0}},
        {"two, narrowed to both", {rectangle(0, 0, 35, 50), rectangle(15, 30, 100, 100)}, 0, true,
         {15, 30, 20, 20}, {1.0 / 6, 0.25, 1.0 / 6, 0.25}},
        {"a triangle", {triangle}, 0, false, {10, 20, 30, 40}, {0, 0, 0, 0}},
        {"a turned picture", {rectangle(20, 40, 30, 60)}, 90, false, {10, 20, 30, 40}, {0, 0, 0, 0}},
        {"nothing left", {rectangle(80, 80, 90, 90)}, 0, false, {10, 20, 30, 40}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        PageGraphic g = Picture("/x/page1-Image-000.jpg", "rID10000");
        g.clipBox = {0, 0, 612, 792};
        g.rotation = c.rotation;
        std::vector<const ClipPolygon*> clips;
        for (const ClipPolygon& clip : c.clips) clips.push_back(&clip);
        EXPECT_EQ(CropToRectangles(g, clips), c.cropped) << c.what;
        const std::array<double, 4> box = {g.left, g.top, g.width, g.height};
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(box[k], c.box[k], 1e-4) << c.what << " box " << k;
            EXPECT_NEAR(g.crop[k], c.crop[k], 1e-4) << c.what << " crop " << k;
        }
    }
    PageGraphic g = Picture("/x/page1-Image-000.jpg", "rID10000");
    g.clipBox = {0, 0, 612, 792};
    const ClipPolygon clip = rectangle(20, 40, 30, 60);
    ASSERT_TRUE(CropToRectangles(g, {&clip}));
    XmlWriter xml;
    EmitPageGraphics({g}, xml);
    EXPECT_NE(xml.take().find("<v:imagedata o:title=\"page1-Image-000.jpg\" r:id=\"rID10000\" cropleft=\"21845f\" "
                              "croptop=\"32768f\" cropright=\"21845f\"/>"),
              std::string::npos);
}
