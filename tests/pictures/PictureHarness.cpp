// picture-harness: converts a PDF into a .docx that holds only the pages'
// pictures and shapes, each page's graphics in one paragraph, the way the
// page emission anchors them. Lets the end-to-end checks look at the VML
// before the text emission exists, without a page emission of its own.
//
//   picture-harness IN.pdf OUT.docx [IMAGES_FOLDER]
#include <PDFDoc.h>
#include <goo/GooString.h>

#include <cstdio>
#include <memory>
#include <string>

#include "docx/DocumentPart.h"
#include "pictures/PageGraphicsDevice.h"
#include "job/Paths.h"
#include "docx/PictureRegistry.h"
#include "docx/Vml.h"
#include "pictures/PicturePreparation.h"
#include "language/PopplerSetup.h"
#include "docx/TemplateParts.h"
#include "docx/XmlWriter.h"
#include "docx/ZipLibrary.h"

using namespace lexaro;

namespace {

void WritePage(const std::vector<PageGraphic>& graphics, const std::string& documentPart) {
    XmlWriter xml;
    xml.start("w:p");
    EmitPageGraphics(graphics, xml);
    xml.end();
    if (!graphics.empty()) {
        xml.start("w:p");
        xml.start("w:pPr");
        xml.start("w:sectPr");
        xml.empty("w:pgSz", {{"w:w", Format("%f", graphics[0].pageWidth * 20)},
                             {"w:h", Format("%f", graphics[0].pageHeight * 20)}});
        xml.empty("w:pgMar", {{"w:top", "0"}, {"w:bottom", "0"}, {"w:left", "0"}, {"w:right", "0"}});
        xml.end();
        xml.end();
        xml.end();
    }
    DocumentPart::append(documentPart, xml.take());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: picture-harness IN.pdf OUT.docx [IMAGES_FOLDER]\n");
        return 2;
    }
    const std::string pdf = argv[1], output = argv[2];
    const std::string work = WithSlash(FolderOf(output).empty() ? "." : FolderOf(output)) + "harness-work/";
    const std::string package = work + "package/";
    const std::string images = argc > 3 ? WithSlash(argv[3]) : work + "images/";
    RoutePopplerErrors();
    EnsureGlobalParams();
    PDFDoc doc(std::make_unique<GooString>(pdf));
    if (!doc.isOk()) return 1;
    MakeDirs(package);
    MakeDirs(images);
    if (WriteTemplateParts(package) != 0) return 1;
    const std::string documentPart = package + "word/document.xml";
    if (!DocumentPart::create(documentPart)) return 1;
    ExtendContentTypes(package);

    PageGraphicsDevice device(images, "Image");
    for (int page = 1; page <= doc.getNumPages(); ++page) {
        device.setPageNumber(page);
        doc.displayPages(&device, page, page, 72, 72, 0, false, true, false);
        PrepareGraphics(device.graphics());
        RegisterPictures(device.graphics(), page, package, &device.pictureStore());
        WritePage(device.graphics(), documentPart);
        device.clearPage();
    }
    DocumentPart::seal(documentPart);

    ZipLibrary zip;
    if (!BindZipLibrary(LEXARO_APP_DIR, zip)) return 1;
    std::remove(output.c_str());
    const bool zipped = ZipPackage(zip, package, output);
    UnbindZipLibrary(zip);

    DeleteTree(package);
    if (argc <= 3) DeleteTree(images);
    rmdir(work.c_str());
    return zipped ? 0 : 1;
}
