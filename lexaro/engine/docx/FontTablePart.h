#pragma once

#include <array>
#include <string>
#include <vector>

#include "docx/FontDescription.h"
#include "docx/FontUsage.h"

namespace lexaro {

// A face carried in the package: the relationship of its font part (from
// word/_rels/fontTable.xml.rels) and the key its first bytes are
// obfuscated with, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}". Empty: none.
struct EmbeddedFaceRef {
    std::string relationshipId;
    std::string fontKey;
};

// One w:font of the font table.
struct FontTableEntry {
    std::string name;
    FontDescription description;
    std::array<EmbeddedFaceRef, kFaceStyles> embedded;  // by FaceStyle
};

// word/fontTable.xml listing the entries in order, children of each w:font
// in schema order (altName, panose1, charset, family, pitch, sig, embedded
// faces).
std::string FontTableXml(const std::vector<FontTableEntry>& entries);

// One entry per font the usage names, described from its installed face.
std::vector<FontTableEntry> FontTableEntries(const FontUsage& usage);

}  // namespace lexaro
