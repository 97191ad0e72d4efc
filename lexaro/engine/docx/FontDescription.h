#pragma once

#include <cstdint>
#include <string>

namespace lexaro {

// What the font table says of a font, so that a reader without it picks a
// like substitute: the font's classification as the face's OS/2 table gives
// it (or, for an Office face with no installed counterpart, as that face's
// own table gives it).
struct FontDescription {
    std::string altName;  // another name of the font; empty: none
    std::string panose;   // w:panose1: 20 hex digits; empty: unknown
    int charset = 0;      // w:charset: the Windows character set
    std::string family = "auto";      // w:family: roman, swiss, modern, script, decorative or auto
    std::string pitch = "variable";   // w:pitch: fixed or variable
    bool hasSignature = false;        // w:sig: the OS/2 Unicode and code page ranges
    std::uint32_t unicodeRanges[4] = {0, 0, 0, 0};
    std::uint32_t codePageRanges[2] = {0, 0};
};

// Facts of one installed face file, read with FreeType.
struct FaceFacts {
    bool read = false;        // the file opened as a face
    bool hasOs2 = false;      // it has an OS/2 table
    std::uint16_t fsType = 0; // OS/2 embedding permissions
    std::string family;       // FreeType's family name
    FontDescription description;
};
FaceFacts ReadFaceFacts(const std::string& path, int index);

// The description of the font a run names: read from the regular face
// fontconfig resolves for the name (altName: the resolved family when it is
// not the name, as with an Office name standing for a metric twin); for a
// known Office face with no installed counterpart, that face's published
// classification; else family auto, pitch variable, nothing more.
FontDescription DescribeFont(const std::string& name);

// w:family from an OS/2 PANOSE and family class and the face's pitch.
std::string FamilyClassOf(const unsigned char panose[10], int familyClass, bool fixedPitch);
// w:family from the words of a family name (Sans, Mono, Serif, Roman), for
// faces whose OS/2 table classifies them nowhere; auto when none is there.
std::string FamilyClassOfName(const std::string& familyName);
// w:charset from the OS/2 code page ranges; familyName settles faces that
// cover several East Asian code pages (Noto Sans CJK JP is Japanese).
int CharsetOf(std::uint32_t codePageRange1, const std::string& familyName);

}  // namespace lexaro
