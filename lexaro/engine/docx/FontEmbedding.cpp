#include "docx/FontEmbedding.h"

#include <hb-subset.h>
#include <hb.h>

#include <cctype>
#include <cstdio>

namespace lexaro {

namespace {

constexpr std::uint16_t kRestrictedLicence = 0x0002;
constexpr std::uint16_t kPreviewAndPrint = 0x0004;
constexpr std::uint16_t kEditable = 0x0008;
constexpr std::uint16_t kUsageBits = 0x000E;
constexpr std::uint16_t kNoSubsetting = 0x0100;
constexpr std::uint16_t kBitmapOnly = 0x0200;

constexpr std::size_t kObfuscatedBytes = 32;
constexpr std::size_t kKeyBytes = 16;

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
    return -1;
}

// The key's 16 bytes in the order of its hex digits; false when it is not
// a braced GUID.
bool KeyBytes(const std::string& fontKey, unsigned char bytes[kKeyBytes]) {
    // 38 characters are 32 hex digits, 4 dashes and 2 braces.
    if (fontKey.size() != 38 || fontKey.front() != '{' || fontKey.back() != '}') return false;
    std::string digits;
    for (std::size_t k = 1; k + 1 < fontKey.size(); ++k) {
        const bool dash = k == 9 || k == 14 || k == 19 || k == 24;
        // Rejects both a dash out of place and another character where a dash belongs, so exactly
        // 32 digits are collected.
        if (dash != (fontKey[k] == '-')) return false;
        if (!dash) digits += fontKey[k];
    }
    for (std::size_t k = 0; k < kKeyBytes; ++k) {
        const int high = HexValue(digits[2 * k]), low = HexValue(digits[2 * k + 1]);
        // Earlier bytes may already be written here, so the array is usable only after a true
        // result.
        if (high < 0 || low < 0) return false;
        bytes[k] = static_cast<unsigned char>(high * 16 + low);
    }
    return true;
}

// The starting hash is a parameter so that runs can be chained; the product wraps modulo 2^64 by
// design of the hash.
std::uint64_t Fnv1a(const std::string& bytes, std::uint64_t hash) {
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

}  // namespace

// When several usage bits are set the most permissive wins: 0x000C is Editable and 0x0006 is
// PreviewAndPrint. The bitmap bit is tested first and overrides them all.
EmbeddingPermission EmbeddingPermissionOf(std::uint16_t fsType) {
    if (fsType & kBitmapOnly) return EmbeddingPermission::BitmapOnly;
    const std::uint16_t usage = fsType & kUsageBits;
    if (usage == 0) return EmbeddingPermission::Installable;
    if (usage & kEditable) return EmbeddingPermission::Editable;
    if (usage & kPreviewAndPrint) return EmbeddingPermission::PreviewAndPrint;
    static_assert(kRestrictedLicence == (kUsageBits & ~(kEditable | kPreviewAndPrint)), "the bit left");
    return EmbeddingPermission::Restricted;
}

bool MayEmbed(std::uint16_t fsType) {
    const EmbeddingPermission permission = EmbeddingPermissionOf(fsType);
    return permission != EmbeddingPermission::Restricted && permission != EmbeddingPermission::BitmapOnly;
}

// Independent of MayEmbed: 0x0100 alone is Installable, yet the face must stay whole.
bool MaySubset(std::uint16_t fsType) { return !(fsType & kNoSubsetting); }

std::string SubsetFace(const std::string& path, int index, const std::set<char32_t>& characters) {
    std::string result;
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(path.c_str());
    if (!blob) return result;
    hb_face_t* face = hb_face_create(blob, static_cast<unsigned>(index));
    // The face holds its own reference to the blob, so this one can go at once.
    hb_blob_destroy(blob);
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    if (input) {
        hb_set_t* unicodes = hb_subset_input_unicode_set(input);
        for (char32_t cp : characters) hb_set_add(unicodes, cp);
        // Readers register the face under the names it carries: keep them all.
        hb_set_add_range(hb_subset_input_set(input, HB_SUBSET_SETS_NAME_ID), 0, 0x7FFF);
        hb_set_add_range(hb_subset_input_set(input, HB_SUBSET_SETS_NAME_LANG_ID), 0, 0xFFFF);
        // The flags keep name records in legacy encodings and leave the OS/2 Unicode ranges as the
        // full face had them.
        hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_NAME_LEGACY | HB_SUBSET_FLAGS_NO_PRUNE_UNICODE_RANGES);
        hb_face_t* subset = hb_subset_or_fail(face, input);
        if (subset) {
            hb_blob_t* bytes = hb_face_reference_blob(subset);
            unsigned int length = 0;
            const char* data = hb_blob_get_data(bytes, &length);
            // Copied here because data points into the blob released next.
            if (data && length > 0) result.assign(data, length);
            hb_blob_destroy(bytes);
            hb_face_destroy(subset);
        }
        hb_subset_input_destroy(input);
    }
    hb_face_destroy(face);
    return result;
}

// Equal bytes give equal keys. The first hash fills the 8-4-4 digit groups and the second the 4-12
// groups, 128 bits in all.
std::string FontKeyFor(const std::string& fontBytes) {
    const std::uint64_t first = Fnv1a(fontBytes, 0xcbf29ce484222325ULL);
    const std::uint64_t second = Fnv1a(fontBytes, first ^ 0x9e3779b97f4a7c15ULL);
    // 38 characters and the terminating null.
    char key[39];
    std::snprintf(key, sizeof key, "{%08X-%04X-%04X-%04X-%012llX}", static_cast<unsigned>(first >> 32),
                  static_cast<unsigned>((first >> 16) & 0xFFFF), static_cast<unsigned>(first & 0xFFFF),
                  static_cast<unsigned>(second >> 48),
                  static_cast<unsigned long long>(second & 0xFFFFFFFFFFFFULL));
    return key;
}

// XOR is its own inverse, so a second call with the same key restores the bytes. Both checks run
// before any byte changes, so a false result leaves the font as it was.
bool ObfuscateFont(std::string& fontBytes, const std::string& fontKey) {
    unsigned char key[kKeyBytes];
    if (fontBytes.size() < kObfuscatedBytes || !KeyBytes(fontKey, key)) return false;
    // The key is applied backwards and twice: byte 0 meets key[15], byte 15 meets key[0], and byte
    // 16 starts again at key[15].
    for (std::size_t k = 0; k < kObfuscatedBytes; ++k)
        fontBytes[k] = static_cast<char>(static_cast<unsigned char>(fontBytes[k]) ^ key[kKeyBytes - 1 - k % kKeyBytes]);
    return true;
}

}  // namespace lexaro
