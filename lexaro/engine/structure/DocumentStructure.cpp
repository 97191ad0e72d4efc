#include "structure/DocumentStructure.h"

#include <PDFDoc.h>

#include <cmath>

#include "docx/PictureRegistry.h"
#include "job/Paths.h"
#include "structure/DocumentOutline.h"
#include "structure/PageLinks.h"

namespace lexaro {

std::string BookmarkName(const Destination& d) {
    std::string name = "_Lx" + std::to_string(d.page);
    if (d.top >= 0) name += "_" + std::to_string(static_cast<long long>(std::lround(d.top)));
    return name;
}

void DocumentStructure::addAnchor(const Destination& destination, int outlineLevel) {
    if (!converted_.count(destination.page)) return;
    const std::string name = BookmarkName(destination);
    std::vector<PageAnchor>& anchors = anchors_[destination.page];
    for (PageAnchor& a : anchors) {
        if (a.name != name) continue;
        // Two entries at one line: the paragraph takes the shallower level.
        if (outlineLevel >= 0 && (a.outlineLevel < 0 || outlineLevel < a.outlineLevel)) a.outlineLevel = outlineLevel;
        return;
    }
    PageAnchor a;
    a.top = destination.top;
    a.name = name;
    a.id = nextBookmarkId_++;
    a.outlineLevel = outlineLevel;
    anchors.push_back(std::move(a));
}

void DocumentStructure::load(PDFDoc& doc, const std::vector<int>& pages) {
    converted_.clear();
    anchors_.clear();
    for (int p : pages)
        if (p >= 1 && p <= doc.getNumPages()) converted_.insert(p);
    for (const OutlineEntry& entry : ReadOutline(doc)) addAnchor(entry.target, entry.level);
    for (int p : converted_)
        for (const PageLink& link : CollectPageLinks(doc, p))
            if (!link.external()) addAnchor(link.target, -1);
    loaded_ = true;
}

PageStructure DocumentStructure::page(PDFDoc& doc, int page, const std::string& packageFolder) {
    PageStructure s;
    if (visited_.insert(page).second) {
        const auto found = anchors_.find(page);
        if (found != anchors_.end()) s.anchors = found->second;
    }
    std::vector<std::pair<std::string, std::string>> relationships;  // id, address
    for (const PageLink& link : CollectPageLinks(doc, page)) {
        LinkSpan span;
        span.x0 = link.x0;
        span.y0 = link.y0;
        span.x1 = link.x1;
        span.y1 = link.y1;
        if (link.external()) {
            for (const auto& r : relationships)
                if (r.second == link.uri) span.relationshipId = r.first;
            if (span.relationshipId.empty()) {
                span.relationshipId = LinkRelationshipId(nextLinkSerial_++);
                relationships.emplace_back(span.relationshipId, link.uri);
            }
        } else {
            if (!converted_.count(link.target.page)) continue;
            span.anchor = BookmarkName(link.target);
        }
        s.links.push_back(std::move(span));
    }
    if (!relationships.empty() &&
        !AppendExternalRelationships(WithSlash(packageFolder) + "word/_rels/document.xml.rels", relationships)) {
        // Without its relationship a hyperlink would break the package.
        std::vector<LinkSpan> internal;
        for (LinkSpan& span : s.links)
            if (span.relationshipId.empty()) internal.push_back(std::move(span));
        s.links.swap(internal);
    }
    return s;
}

}  // namespace lexaro
