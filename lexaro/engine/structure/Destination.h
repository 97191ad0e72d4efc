#pragma once

class PDFDoc;
class LinkAction;
class LinkDest;

namespace lexaro {

// A place in the document: a page (1-based) and a height on it in device
// points (y down from the page's top); top < 0 means the page's top.
struct Destination {
    int page = 0;
    double top = -1;

    bool valid() const { return page >= 1; }
};

// Where a GoTo action (explicit or named destination) leads; an invalid
// destination for any other action or one that names no page of the document.
Destination ResolveGoTo(PDFDoc& doc, const LinkAction* action);

// A point of a page's user space in the device space the text pass uses
// (72 dpi, crop box, the page's rotation).
void UserToDevice(PDFDoc& doc, int page, double x, double y, double& dx, double& dy);

}  // namespace lexaro
