#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "pictures/PageGraphic.h"
#include "pictures/PictureStore.h"

namespace lexaro {

// Copies the pictures into word/media and writes their relationships. With
// a store, a picture already in the package (by source key, else by its
// file's bytes) is pointed at instead of stored again, and the new ones are
// added to the store.
void RegisterPictures(std::vector<PageGraphic>& graphics, int page, const std::string& packageFolder,
                      PictureStore* store = nullptr);

// A key of the file's bytes, empty when it cannot be read.
std::string ContentKey(const std::string& path);

// "rID" + (page x 10000 + index). An index past 9999, or a page displayed a
// second time in the job, gets "rID<page>p<index>[v<visit>]" instead, which no
// number-only id can equal.
std::string RelationshipId(int page, std::size_t index, int visit);

// Appends Relationship elements before "</Relationships>" without reading
// the whole file. False when the file or its closing tag is missing.
bool AppendRelationships(const std::string& relsPath, const std::string& elements);

}  // namespace lexaro
