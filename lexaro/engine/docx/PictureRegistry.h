#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "pictures/PageGraphic.h"

namespace lexaro {

// Copies the pictures into word/media and writes their relationships.
void RegisterPictures(std::vector<PageGraphic>& graphics, int page, const std::string& packageFolder);

// "rID" + (page x 10000 + index). An index past 9999, or a page displayed a
// second time in the job, gets "rID<page>p<index>[v<visit>]" instead, which no
// number-only id can equal.
std::string RelationshipId(int page, std::size_t index, int visit);

// Appends Relationship elements before "</Relationships>" without reading
// the whole file. False when the file or its closing tag is missing.
bool AppendRelationships(const std::string& relsPath, const std::string& elements);

}  // namespace lexaro
