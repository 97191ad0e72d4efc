#pragma once

#include <PDFDoc.h>
#include <goo/GooString.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "pictures/PageGraphicsDevice.h"
#include "docx/PictureRegistry.h"
#include "docx/Vml.h"
#include "pictures/PicturePreparation.h"
#include "job/Paths.h"
#include "language/PopplerSetup.h"
#include "TestSupport.h"

namespace lexaro::test {

// A fresh temporary folder, named with its trailing slash as the engine's folders are.
class TempFolder {
public:
    const std::string path() const { return WithSlash(dir_.path()); }

private:
    testsupport::TempDir dir_;
};

inline std::string Fixture(const std::string& name) { return std::string(LEXARO_FIXTURES) + "pictures/" + name; }

// The VML run of one picture or shape.
inline std::string EmitOne(const PageGraphic& g) {
    XmlWriter xml;
    EmitPageGraphics({g}, xml);
    return xml.take();
}

inline std::string ReadAll(const std::string& path) { return testsupport::ReadFile(path); }

// Displays the pages of a fixture on one device the way the job does and
// keeps each page's list (after PrepareGraphics when prepare is set).
struct DisplayedPages {
    std::unique_ptr<PageGraphicsDevice> device;
    std::vector<std::vector<PageGraphic>> pages;
};


inline DisplayedPages Display(const std::string& pdf, const std::string& imagesFolder, std::vector<int> pageList = {},
                              bool prepare = true) {
    EnsureGlobalParams();
    DisplayedPages out;
    PDFDoc doc(std::make_unique<GooString>(pdf));
    if (!doc.isOk()) return out;
    if (pageList.empty())
        for (int p = 1; p <= doc.getNumPages(); ++p) pageList.push_back(p);
    out.device = std::make_unique<PageGraphicsDevice>(imagesFolder, "Image");
    for (int p : pageList) {
        out.device->setPageNumber(p);
        doc.displayPages(out.device.get(), p, p, 72, 72, 0, false, true, false);
        if (prepare) lexaro::PrepareGraphics(out.device->graphics());
        out.pages.push_back(out.device->graphics());
        out.device->clearPage();
    }
    return out;
}

}  // namespace lexaro::test
