#include <sys/types.h>
#include <unistd.h>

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

void RegisterPictures(std::vector<PageGraphic>& graphics, int page, const std::string& packageFolder) {
    const std::string wordFolder = WithSlash(packageFolder) + "word/";
    const std::string mediaFolder = wordFolder + "media/";
    XmlWriter rels;
    for (std::size_t i = 0; i < graphics.size(); ++i) {
        PageGraphic& g = graphics[i];
        if (g.isShape || g.isSoftMask) continue;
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
    }
    const std::string elements = rels.take();
    if (!elements.empty() && !AppendRelationships(wordFolder + "_rels/document.xml.rels", elements)) {
        for (PageGraphic& g : graphics) g.relationshipId.clear();
    }
}

}  // namespace lexaro
