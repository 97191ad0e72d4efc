#pragma once

#include <PDFDoc.h>
#include <goo/GooString.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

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

// A JPEG file's pixels, decoded by libjpeg to RGB (or to the colour space
// asked for: CMYK samples come as stored), and what its header says.
struct DecodedJpeg {
    int width = 0, height = 0, components = 0;
    J_COLOR_SPACE space = JCS_UNKNOWN;
    std::vector<unsigned char> samples;
};

inline DecodedJpeg DecodeJpeg(const std::string& bytes, J_COLOR_SPACE to = JCS_RGB) {
    DecodedJpeg out;
    jpeg_decompress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    jpeg_read_header(&info, TRUE);
    out.components = info.num_components;
    out.space = info.jpeg_color_space;
    info.out_color_space = to;
    jpeg_start_decompress(&info);
    out.width = static_cast<int>(info.output_width);
    out.height = static_cast<int>(info.output_height);
    const std::size_t rowSize = static_cast<std::size_t>(out.width) * info.output_components;
    out.samples.resize(rowSize * out.height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.samples.data() + static_cast<std::size_t>(info.output_scanline) * rowSize;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return out;
}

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
