#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "structure/Destination.h"
#include "structure/PageStructure.h"

class PDFDoc;

namespace lexaro {

// The bookmark name of a destination: hidden from Word's bookmark list
// ("_" first), at most 40 characters, the same for every link to that place.
std::string BookmarkName(const Destination& destination);

// The document's links and outline as the converted pages carry them. Only
// pages of the page list get bookmarks; a link to any other page stays plain
// text and an outline entry pointing elsewhere is left out.
class DocumentStructure {
public:
    // Reads the outline and the internal link destinations of the pages to
    // convert.
    void load(PDFDoc& doc, const std::vector<int>& pages);
    bool loaded() const { return loaded_; }

    // The page's links and bookmarks. External links get their relationships
    // appended to the package's document relationships; bookmarks come only on
    // the first visit of a page, since a page listed twice would repeat names.
    PageStructure page(PDFDoc& doc, int page, const std::string& packageFolder);

private:
    void addAnchor(const Destination& destination, int outlineLevel);

    bool loaded_ = false;
    std::set<int> converted_;
    std::set<int> visited_;
    std::map<int, std::vector<PageAnchor>> anchors_;
    int nextBookmarkId_ = 1;
    int nextLinkSerial_ = 1;
};

}  // namespace lexaro
