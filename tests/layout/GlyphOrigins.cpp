// Prints where each glyph of a PDF page starts on its baseline, one glyph a
// line: "x<TAB>y<TAB>advance<TAB>font size<TAB>angle<TAB>text", points from the
// crop box's top left.
// A word's baseline start does not depend on the face's ascent and descent,
// which differ between a PDF's font and the face a reader substitutes.
#include <PDFDoc.h>
#include <goo/GooString.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "language/PopplerSetup.h"
#include "text/TextDevice.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: glyph-origins PDF PAGE\n");
        return 2;
    }
    lexaro::RoutePopplerErrors();
    lexaro::EnsureGlobalParams();
    PDFDoc doc(std::make_unique<GooString>(argv[1]));
    const int page = std::atoi(argv[2]);
    if (!doc.isOk() || page < 1 || page > doc.getNumPages()) {
        std::fprintf(stderr, "glyph-origins: cannot read page %s of %s\n", argv[2], argv[1]);
        return 1;
    }
    lexaro::TextDevice device;
    device.setKeepTinyChars(true);
    doc.displayPages(&device, page, page, 72, 72, 0, false, true, false);
    for (const lexaro::CharRecord& r : device.records())
        std::printf("%.3f\t%.3f\t%.3f\t%.3f\t%.2f\t%s\n", r.originX, r.originY, r.advance, r.fontSize, r.angle,
                    r.text.c_str());
    return 0;
}
