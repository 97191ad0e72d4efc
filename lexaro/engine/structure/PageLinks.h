#pragma once

#include <string>
#include <vector>

#include "structure/Destination.h"

class PDFDoc;

namespace lexaro {

// A link annotation of a page: its rectangle in device points and either an
// external address or a place in the document.
struct PageLink {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x0 <= x1, y0 <= y1
    std::string uri;                        // external: http, https or mailto
    Destination target;                     // internal

    bool external() const { return !uri.empty(); }
    bool contains(double x, double y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// True for the schemes a document may open from a link: http, https, mailto.
// Anything else (file:, javascript:, relative or empty addresses) is not.
bool IsSafeExternalAddress(const std::string& uri);

// The page's links that lead somewhere a Word document can follow: web and
// mail addresses and GoTo destinations inside the document. Launch actions,
// scripts, other schemes and broken destinations are left out, so their text
// stays plain.
std::vector<PageLink> CollectPageLinks(PDFDoc& doc, int page);

}  // namespace lexaro
