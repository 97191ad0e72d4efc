#pragma once

#include <cstdint>
#include <set>
#include <string>

namespace lexaro {

// What a face's OS/2 fsType lets a document do with it. Where several usage
// bits are set (older tables), the least restrictive counts.
enum class EmbeddingPermission {
    Installable,      // no bit: may be carried and installed
    Editable,         // 0x0008: carried, the document stays editable
    PreviewAndPrint,  // 0x0004: carried, the document opens read-only
    Restricted,       // 0x0002 alone: must not be carried
    BitmapOnly,       // 0x0200: only its bitmaps may be carried, not outlines
};
EmbeddingPermission EmbeddingPermissionOf(std::uint16_t fsType);
bool MayEmbed(std::uint16_t fsType);
// 0x0100: the face may be carried only whole.
bool MaySubset(std::uint16_t fsType);

// The face at index of a font file reduced to the glyphs of characters (and
// what they need: composite parts, layout substitutes), with every name
// record kept so that readers find it under the same family; empty when
// the file cannot be read or subset.
std::string SubsetFace(const std::string& path, int index, const std::set<char32_t>& characters);

// A font key in the form w:fontKey takes, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}",
// made from the font's bytes, so equal output comes from equal input.
std::string FontKeyFor(const std::string& fontBytes);
// The obfuscation of an embedded font part: the first 32 bytes XORed with
// the key's 16 bytes in reverse order of its hex digits. Applying it twice
// gives the font back. False (bytes unchanged) when the key is malformed or
// the font shorter than 32 bytes.
bool ObfuscateFont(std::string& fontBytes, const std::string& fontKey);

}  // namespace lexaro
