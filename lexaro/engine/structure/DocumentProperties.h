#pragma once

#include <string>

class PDFDoc;

namespace lexaro {

// The PDF's descriptive fields as UTF-8; dates in W3CDTF (UTC). Empty = absent.
struct DocumentProperties {
    std::string title;
    std::string creator;
    std::string subject;
    std::string keywords;
    std::string created;
    std::string modified;

    bool empty() const;
};

// The Info dictionary's fields, each field the Info dictionary lacks taken
// from the XMP metadata stream.
DocumentProperties ReadDocumentProperties(PDFDoc& doc);

// The fields of an XMP packet (dc:title, dc:creator, dc:description,
// pdf:Keywords, xmp:CreateDate, xmp:ModifyDate); empty ones when it is not XML.
DocumentProperties ParseXmpProperties(const std::string& xmp);

// docProps/core.xml holding the fields that are present, escaped for XML.
std::string CorePropertiesXml(const DocumentProperties& properties);

// Writes docProps/core.xml below packageFolder when the PDF has any field;
// otherwise the stored part stays. False when writing failed.
bool WriteCoreProperties(const std::string& packageFolder, const DocumentProperties& properties);

}  // namespace lexaro
