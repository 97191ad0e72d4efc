#pragma once

#include <string>

namespace lexaro {

// word/document.xml on disk. Pages are appended before the closing tags, so
// the file is complete after every page and no page re-reads earlier ones.
class DocumentPart {
public:
    // Writes the declaration, the root with its nine namespaces and an empty body.
    static bool create(const std::string& path);
    // Appends content as the last children of w:body. On failure the file is
    // left as it was before the call.
    static bool append(const std::string& path, const std::string& content);
    // Makes a document that holds content end with its final section
    // properties as the body's last child (needed after a cancelled run).
    static bool seal(const std::string& path);

    static const char kTail[];
};

}  // namespace lexaro
