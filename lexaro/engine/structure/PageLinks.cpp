#include "structure/PageLinks.h"

#include <Annot.h>
#include <Link.h>
#include <PDFDoc.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace lexaro {

namespace {

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    std::size_t i = 0;
    for (; prefix[i]; ++i)
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

bool IsSafeExternalAddress(const std::string& uri) {
    for (unsigned char c : uri)
        if (c < 0x20 || c == 0x7F) return false;
    if (StartsWithNoCase(uri, "http://")) return uri.size() > 7;
    if (StartsWithNoCase(uri, "https://")) return uri.size() > 8;
    if (StartsWithNoCase(uri, "mailto:")) return uri.size() > 7;
    return false;
}

std::vector<PageLink> CollectPageLinks(PDFDoc& doc, int page) {
    std::vector<PageLink> links;
    const std::unique_ptr<Links> annots = doc.getLinks(page);
    if (!annots) return links;
    for (AnnotLink* annot : annots->getLinks()) {
        if (!annot) continue;
        const LinkAction* action = annot->getAction();
        if (!action || !action->isOk()) continue;
        PageLink link;
        if (action->getKind() == actionURI) {
            link.uri = static_cast<const LinkURI*>(action)->getURI();
            if (!IsSafeExternalAddress(link.uri)) continue;
        } else {
            link.target = ResolveGoTo(doc, action);
            if (!link.target.valid()) continue;
        }
        double x1, y1, x2, y2;
        annot->getRect(&x1, &y1, &x2, &y2);
        double ax, ay, bx, by;
        UserToDevice(doc, page, x1, y1, ax, ay);
        UserToDevice(doc, page, x2, y2, bx, by);
        link.x0 = std::min(ax, bx);
        link.x1 = std::max(ax, bx);
        link.y0 = std::min(ay, by);
        link.y1 = std::max(ay, by);
        links.push_back(std::move(link));
    }
    return links;
}

}  // namespace lexaro
