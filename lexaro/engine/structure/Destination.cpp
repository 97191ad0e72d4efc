#include "structure/Destination.h"

#include <GfxState.h>
#include <Link.h>
#include <PDFDoc.h>
#include <Page.h>

#include <memory>

namespace lexaro {

namespace {

constexpr double kDpi = 72.0;
constexpr double kFarestTop = 1e6;  // points

Destination FromLinkDest(PDFDoc& doc, const LinkDest& dest) {
    Destination d;
    if (!dest.isOk()) return d;
    const int page = dest.isPageRef() ? doc.findPage(dest.getPageRef()) : dest.getPageNum();
    if (page < 1 || page > doc.getNumPages()) return d;
    d.page = page;
    const LinkDestKind kind = dest.getKind();
    const bool hasTop = (kind == destXYZ && dest.getChangeTop()) || ((kind == destFitH || kind == destFitBH) &&
                                                                     dest.getChangeTop()) || kind == destFitR;
    if (hasTop) {
        double dx, dy;
        UserToDevice(doc, page, dest.getLeft(), dest.getTop(), dx, dy);
        // Far outside any page (or not a number): the page's top. Keeps the
        // bookmark name's number in range.
        d.top = dy >= 0 && dy <= kFarestTop ? dy : 0;
    }
    return d;
}

}  // namespace

void UserToDevice(PDFDoc& doc, int page, double x, double y, double& dx, double& dy) {
    dx = x;
    dy = y;
    Page* p = doc.getPage(page);
    if (!p) return;
    GfxState state(kDpi, kDpi, p->getCropBox(), p->getRotate(), true);
    state.transform(x, y, &dx, &dy);
}

Destination ResolveGoTo(PDFDoc& doc, const LinkAction* action) {
    if (!action || action->getKind() != actionGoTo) return Destination();
    const auto* goTo = static_cast<const LinkGoTo*>(action);
    if (const LinkDest* dest = goTo->getDest()) return FromLinkDest(doc, *dest);
    if (const GooString* name = goTo->getNamedDest()) {
        const std::unique_ptr<LinkDest> dest = doc.findDest(name);
        if (dest) return FromLinkDest(doc, *dest);
    }
    return Destination();
}

}  // namespace lexaro
