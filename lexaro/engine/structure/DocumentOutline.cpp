#include "structure/DocumentOutline.h"

#include <Outline.h>
#include <PDFDoc.h>

#include <algorithm>

#include "base/Utf8.h"

namespace lexaro {

namespace {

// Deeper nesting than this is treated as a loop in a damaged outline.
constexpr int kNestingLimit = 64;

void ReadItems(PDFDoc& doc, const std::vector<OutlineItem*>* items, int depth, std::vector<OutlineEntry>& out) {
    if (!items || depth > kNestingLimit) return;
    for (OutlineItem* item : *items) {
        if (!item) continue;
        OutlineEntry entry;
        entry.level = std::min(depth, kDeepestOutlineLevel);
        entry.target = ResolveGoTo(doc, item->getAction());
        for (int i = 0; i < item->getTitleLength(); ++i) AppendUtf8(entry.title, item->getTitle()[i]);
        if (entry.target.valid()) out.push_back(std::move(entry));
        if (item->hasKids()) {
            item->open();
            ReadItems(doc, item->getKids(), depth + 1, out);
        }
    }
}

}  // namespace

std::vector<OutlineEntry> ReadOutline(PDFDoc& doc) {
    std::vector<OutlineEntry> entries;
    Outline* outline = doc.getOutline();
    if (outline) ReadItems(doc, outline->getItems(), 0, entries);
    return entries;
}

}  // namespace lexaro
