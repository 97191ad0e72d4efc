#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "job/Paths.h"
#include "docx/PictureRegistry.h"
#include "docx/Vml.h"
#include "pictures/PicturePreparation.h"
#include "docx/XmlWriter.h"

namespace lexaro {

namespace {

constexpr const char kImageRelationshipType[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
constexpr const char kRelationshipsEnd[] = "</Relationships>";
constexpr long kTailWindow = 4096;

}  // namespace

std::string RelationshipId(int page, std::size_t index, int visit) {
    if (index <= 9999 && visit == 0)
        return "rID" + std::to_string(static_cast<long long>(page) * 10000 + static_cast<long long>(index));
    std::string id = "rID" + std::to_string(page) + "p" + std::to_string(index);
    if (visit > 0) id += "v" + std::to_string(visit);
    return id;
}

bool AppendRelationships(const std::string& relsPath, const std::string& elements) {
    FILE* f = std::fopen(relsPath.c_str(), "r+b");
    if (!f) return false;
    bool ok = false;
    if (fseeko(f, 0, SEEK_END) == 0) {
        const off_t size = ftello(f);
        const off_t start = size > kTailWindow ? size - kTailWindow : 0;
        std::string window(static_cast<size_t>(size - start), '\0');
        if (fseeko(f, start, SEEK_SET) == 0 && std::fread(&window[0], 1, window.size(), f) == window.size()) {
            const size_t at = window.rfind(kRelationshipsEnd);
            if (at != std::string::npos) {
                const off_t offset = start + static_cast<off_t>(at);
                const std::string text = elements + kRelationshipsEnd;
                ok = fseeko(f, offset, SEEK_SET) == 0 && std::fwrite(text.data(), 1, text.size(), f) == text.size() &&
                     std::fflush(f) == 0 && ftruncate(fileno(f), offset + static_cast<off_t>(text.size())) == 0;
            }
        }
    }
    std::fclose(f);
    return ok;
}

std::string ContentKey(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::string();
    // FNV-1a over the bytes, with the length: equal keys mean equal files
    // short of a deliberate collision, which only costs a wrong picture.
    std::uint64_t hash = 1469598103934665603ull;
    unsigned long long length = 0;
    unsigned char buf[1 << 15];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) {
        for (std::size_t i = 0; i < n; ++i) hash = (hash ^ buf[i]) * 1099511628211ull;
        length += n;
    }
    const bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok) return std::string();
    return Format("#%016llx-%llu", static_cast<unsigned long long>(hash), length);
}

void RegisterPictures(std::vector<PageGraphic>& graphics, int page, const std::string& packageFolder,
                      PictureStore* store) {
    const std::string wordFolder = WithSlash(packageFolder) + "word/";
    const std::string mediaFolder = wordFolder + "media/";
    XmlWriter rels;
    std::vector<std::pair<std::string, PictureStore::Entry>> added;
    std::vector<std::string> keys(graphics.size());
    for (std::size_t i = 0; i < graphics.size(); ++i) {
        PageGraphic& g = graphics[i];
        if (g.isShape || g.isSoftMask) continue;
        if (store) {
            keys[i] = g.sourceKey.empty() ? ContentKey(g.filePath) : g.sourceKey;
            const PictureStore::Entry* stored = store->find(keys[i]);
            if (!stored && !keys[i].empty())
                for (const auto& a : added)
                    if (a.first == keys[i]) stored = &a.second;
            if (stored) {  // already in the package: one media part for every use
                g.mediaName = stored->mediaName;
                g.relationshipId = stored->relationshipId;
                continue;
            }
        }
        g.relationshipId.clear();
        // A relationship to a media file that is not there makes the package
        // unreadable: a picture whose file is missing is left out instead.
        if (!MakeDirs(mediaFolder) || !LinkFileReplacing(g.filePath, mediaFolder + g.mediaName)) continue;
        g.relationshipId = RelationshipId(g.pageNumber ? g.pageNumber : page, i, g.pageVisit);
        rels.start("Relationship");
        rels.attr("Id", g.relationshipId);
        rels.attr("Type", kImageRelationshipType);
        rels.attr("Target", "media/" + g.mediaName);
        rels.end();
        added.push_back({keys[i], {g.mediaName, g.relationshipId}});
    }
    const std::string elements = rels.take();
    if (!elements.empty() && !AppendRelationships(wordFolder + "_rels/document.xml.rels", elements)) {
        // None of this page's relationships exist: nothing may point at them.
        for (std::size_t i = 0; i < graphics.size(); ++i)
            for (const auto& a : added)
                if (graphics[i].relationshipId == a.second.relationshipId) graphics[i].relationshipId.clear();
        return;
    }
    if (store)
        for (const auto& a : added) store->add(a.first, a.second);
}

}  // namespace lexaro
