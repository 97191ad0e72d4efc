#include "docx/DocumentFonts.h"

#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <utility>

#include "docx/FontEmbedding.h"
#include "docx/FontTablePart.h"
#include "job/Paths.h"
#include "text/FontconfigFamily.h"

namespace lexaro {

namespace {

const char kFontRelationshipType[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/font";
const char kFontPartType[] =
    "<Default Extension=\"odttf\" ContentType=\"application/vnd.openxmlformats-officedocument.obfuscatedFont\"/>";
// Settings that tell Word the document carries (subset) fonts; in the
// settings' schema order they follow w:zoom, the only earlier child ours have.
const char kEmbedSettings[] = "<w:embedTrueTypeFonts/><w:saveSubsetFonts/>";
const char* const kStyleNames[kFaceStyles] = {"regular", "bold", "italic", "bold italic"};

bool WritePart(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    const bool written = WriteAll(fd, bytes.data(), bytes.size());
    return ::close(fd) == 0 && written;
}

// Inserts text into the part at path before its last occurrence of marker.
bool InsertBefore(const std::string& path, const std::string& marker, const std::string& text) {
    std::string part;
    if (!ReadWholeFile(path, part)) return false;
    const std::size_t at = part.rfind(marker);
    if (at == std::string::npos) return false;
    part.insert(at, text);
    return WritePart(path, part);
}

// Puts the embedding settings after w:zoom, or first in the root when the
// settings have no zoom.
bool AddEmbedSettings(const std::string& path) {
    std::string part;
    if (!ReadWholeFile(path, part)) return false;
    const std::size_t root = part.find("<w:settings");
    if (root == std::string::npos) return false;
    std::size_t at = part.find("<w:zoom", root);
    if (at == std::string::npos) at = root;
    at = part.find('>', at);
    if (at == std::string::npos) return false;
    part.insert(at + 1, kEmbedSettings);
    return WritePart(path, part);
}

// One installed face file the package carries, for every style that
// resolves to it.
struct CarriedFace {
    InstalledFace file;
    std::set<char32_t> characters;
    std::string relationshipId;
    std::string fontKey;
};

class FontCarrier {
public:
    FontCarrier(const std::string& packageFolder, std::vector<std::string>* notEmbedded)
        : folder_(WithSlash(packageFolder)), notEmbedded_(notEmbedded) {}

    // Chooses the faces of every entry; their parts are written by writeParts.
    void choose(std::vector<FontTableEntry>& entries, const FontUsage& usage);
    // The font parts, their relationships, content type and settings.
    bool writeParts(std::vector<FontTableEntry>& entries);

private:
    void leaveOut(const std::string& name, int style, const std::string& why) {
        if (notEmbedded_) notEmbedded_->push_back(name + " (" + kStyleNames[style] + "): " + why);
    }
    const FaceFacts& factsOf(const InstalledFace& file);
    std::string faceBytes(const CarriedFace& face);

    std::string folder_;
    std::vector<std::string>* notEmbedded_;
    std::vector<CarriedFace> faces_;
    std::map<std::pair<std::string, int>, std::size_t> faceIndex_;
    std::map<std::pair<std::string, int>, FaceFacts> facts_;
    // (entry, style) -> carried face
    std::vector<std::pair<std::pair<std::size_t, int>, std::size_t>> uses_;
};

const FaceFacts& FontCarrier::factsOf(const InstalledFace& file) {
    const auto key = std::make_pair(file.path, file.index);
    auto found = facts_.find(key);
    if (found == facts_.end()) found = facts_.emplace(key, ReadFaceFacts(file.path, file.index)).first;
    return found->second;
}

void FontCarrier::choose(std::vector<FontTableEntry>& entries, const FontUsage& usage) {
    for (std::size_t e = 0; e < entries.size(); ++e) {
        const std::string& name = entries[e].name;
        const FontUse& use = usage.fonts().at(name);
        for (int style = 0; style < kFaceStyles; ++style) {
            if (!use.faces[static_cast<std::size_t>(style)]) continue;
            const InstalledFace file = InstalledFaceFor(name, style & kBoldFace, style & kItalicFace);
            if (file.path.empty()) {
                leaveOut(name, style, "no installed face");
                continue;
            }
            const FaceFacts& facts = factsOf(file);
            if (!facts.read) {
                leaveOut(name, style, "its file cannot be read");
                continue;
            }
            if (!MayEmbed(facts.fsType)) {
                leaveOut(name, style, "its licence does not allow embedding");
                continue;
            }
            const auto key = std::make_pair(file.path, file.index);
            auto found = faceIndex_.find(key);
            if (found == faceIndex_.end()) {
                found = faceIndex_.emplace(key, faces_.size()).first;
                faces_.push_back({file, {}, {}, {}});
            }
            const std::set<char32_t>& shown = use.characters[static_cast<std::size_t>(style)];
            faces_[found->second].characters.insert(shown.begin(), shown.end());
            uses_.push_back({{e, style}, found->second});
        }
    }
}

// The face subset to its characters, or whole where its licence forbids
// subsetting (and it is a file of one face); empty when neither can be had.
std::string FontCarrier::faceBytes(const CarriedFace& face) {
    if (MaySubset(factsOf(face.file).fsType)) return SubsetFace(face.file.path, face.file.index, face.characters);
    std::string whole;
    if (!ReadWholeFile(face.file.path, whole) || whole.compare(0, 4, "ttcf") == 0) return std::string();
    return whole;
}

bool FontCarrier::writeParts(std::vector<FontTableEntry>& entries) {
    if (faces_.empty()) return true;
    std::string relationships =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    int written = 0;
    for (CarriedFace& face : faces_) {
        std::string bytes = faceBytes(face);
        if (bytes.empty()) continue;
        face.fontKey = FontKeyFor(bytes);
        if (!ObfuscateFont(bytes, face.fontKey)) continue;
        if (written == 0 && !MakeDirs(folder_ + "word/fonts")) return false;
        ++written;
        const std::string target = "fonts/font" + std::to_string(written) + ".odttf";
        if (!WritePart(folder_ + "word/" + target, bytes)) return false;
        face.relationshipId = "rId" + std::to_string(written);
        relationships += "<Relationship Id=\"" + face.relationshipId + "\" Type=\"" + kFontRelationshipType +
                         "\" Target=\"" + target + "\"/>";
    }
    relationships += "</Relationships>";
    for (const auto& use : uses_) {
        const CarriedFace& face = faces_[use.second];
        const std::size_t entry = use.first.first;
        const int style = use.first.second;
        if (face.relationshipId.empty()) {
            leaveOut(entries[entry].name, style, "its face cannot be subset");
            continue;
        }
        entries[entry].embedded[static_cast<std::size_t>(style)] = {face.relationshipId, face.fontKey};
    }
    if (written == 0) return true;
    return MakeDirs(folder_ + "word/_rels") && WritePart(folder_ + "word/_rels/fontTable.xml.rels", relationships) &&
           InsertBefore(folder_ + "[Content_Types].xml", "</Types>", kFontPartType) &&
           AddEmbedSettings(folder_ + "word/settings.xml");
}

}  // namespace

bool WriteDocumentFonts(const std::string& packageFolder, const FontUsage& usage, bool embed,
                        std::vector<std::string>* notEmbedded) {
    std::vector<FontTableEntry> entries = FontTableEntries(usage);
    if (embed) {
        FontCarrier carrier(packageFolder, notEmbedded);
        carrier.choose(entries, usage);
        if (!carrier.writeParts(entries)) return false;
    }
    return WritePart(WithSlash(packageFolder) + "word/fontTable.xml", FontTableXml(entries));
}

}  // namespace lexaro
