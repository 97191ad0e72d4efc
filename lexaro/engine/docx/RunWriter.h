#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "docx/RunStyle.h"
#include "docx/XmlWriter.h"

namespace lexaro {

// The character style of runs inside a hyperlink (templates/styles.xml). It
// carries no formatting, so the page looks the same; LibreOffice exports a
// link to PDF only from runs that have a character style.
constexpr char kHyperlinkStyle[] = "Hyperlink";

// The target of a w:hyperlink: an external relationship's id, or else the
// name of a bookmark in the document.
struct RunLink {
    std::string relationshipId;
    std::string anchor;

    bool operator==(const RunLink& o) const { return relationshipId == o.relationshipId && anchor == o.anchor; }
    bool operator!=(const RunLink& o) const { return !(*this == o); }
};

// Writes a paragraph's text as runs: glyphs are added in reading order and
// every stretch of equal styles becomes one w:r, w:rPr first, then its w:t
// and w:tab children in order.
//
// A run stays open until a glyph of another style arrives or flush() is
// called. Call flush() before writing anything else into the paragraph (a
// picture, a break, a hyperlink's start or end) and before closing it.
class RunWriter {
public:
    explicit RunWriter(XmlWriter& xml) : xml_(xml) {}
    RunWriter(const RunWriter&) = delete;
    RunWriter& operator=(const RunWriter&) = delete;

    // Appends text in style; tabBefore puts a w:tab in front of it. Empty
    // text with no tab adds nothing.
    void add(const RunStyle& style, const std::string& text, bool tabBefore = false);
    // Writes the open run, if any, and closes an open hyperlink.
    void flush();
    // Runs added from now on stand inside a w:hyperlink to link (none when
    // null) and take the kHyperlinkStyle character style; a different link
    // ends the open run and hyperlink. The hyperlink
    // opens with the first run after the call, so a link without text writes
    // nothing.
    void setLink(const RunLink* link) {
        if (link ? !(linked_ && *link == link_) : linked_) changeLink(link);  // inline: asked for every glyph
    }

    // Runs written so far.
    std::size_t runCount() const { return runs_; }

private:
    void changeLink(const RunLink* link);
    // add() with the style the run takes (the link's character style set).
    void addStyled(const RunStyle& style, const std::string& text, bool tabBefore);
    void writeRun();

    struct Piece {
        bool tab;
        std::string text;
    };

    XmlWriter& xml_;
    bool open_ = false;
    RunStyle style_;
    std::vector<Piece> pieces_;
    // The w:rPr of the last style formatted: neighbouring runs mostly repeat it.
    bool formatted_ = false;
    RunStyle formattedStyle_;
    std::string formattedXml_;
    std::size_t runs_ = 0;
    bool linked_ = false;      // runs added now belong to link_
    bool linkOpen_ = false;    // a w:hyperlink element is open
    RunLink link_;
};

// True when text needs xml:space="preserve" to keep its blanks (leading or
// trailing white space, or two in a row).
bool NeedsPreservedSpace(const std::string& text);

}  // namespace lexaro
