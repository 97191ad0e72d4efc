#include "docx/RunWriter.h"

#include "docx/FontUsage.h"

namespace lexaro {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

bool NeedsPreservedSpace(const std::string& text) {
    if (text.empty()) return false;
    if (IsBlank(text.front()) || IsBlank(text.back())) return true;
    for (std::size_t i = 1; i < text.size(); ++i)
        if (IsBlank(text[i]) && IsBlank(text[i - 1])) return true;
    return false;
}

void RunWriter::add(const RunStyle& glyphStyle, const std::string& text, bool tabBefore) {
    if (text.empty() && !tabBefore) return;
    if (!linked_) {
        addStyled(glyphStyle, text, tabBefore);
        return;
    }
    RunStyle linkedStyle = glyphStyle;
    linkedStyle.characterStyle = kHyperlinkStyle;
    addStyled(linkedStyle, text, tabBefore);
}

void RunWriter::addStyled(const RunStyle& style, const std::string& text, bool tabBefore) {
    if (open_ && style != style_) writeRun();
    if (!open_) {
        if (linked_ && !linkOpen_) {
            xml_.start("w:hyperlink");
            if (!link_.relationshipId.empty())
                xml_.attr("r:id", link_.relationshipId);
            else
                xml_.attr("w:anchor", link_.anchor);
            xml_.attr("w:history", "1");
            linkOpen_ = true;
        }
        style_ = style;
        open_ = true;
    }
    if (tabBefore) pieces_.push_back({true, std::string()});
    if (text.empty()) return;
    if (!pieces_.empty() && !pieces_.back().tab) {
        std::string& piece = pieces_.back().text;
        if (text.size() == 1)
            piece.push_back(text[0]);  // most glyphs: no call
        else
            piece += text;
    } else
        pieces_.push_back({false, text});
}

void RunWriter::changeLink(const RunLink* link) {
    flush();
    linked_ = link != nullptr;
    if (link) link_ = *link;
}

void RunWriter::flush() {
    writeRun();
    if (linkOpen_) {
        xml_.end();
        linkOpen_ = false;
    }
}

void RunWriter::writeRun() {
    if (!open_) return;
    if (!formatted_ || formattedStyle_ != style_) {
        formattedXml_ = RunPropertiesXml(style_);
        formattedStyle_ = style_;
        formatted_ = true;
    }
    xml_.start("w:r");
    if (!formattedXml_.empty()) xml_.raw(formattedXml_);
    FontUsage* usage = FontUsage::recording();
    for (const Piece& p : pieces_) {
        if (usage) usage->noteRun(style_.font, style_.bold, style_.italic, p.text);
        if (p.tab) {
            xml_.empty("w:tab");
            continue;
        }
        xml_.start("w:t");
        if (NeedsPreservedSpace(p.text)) xml_.attr("xml:space", "preserve");
        xml_.text(p.text);
        xml_.end();
    }
    xml_.end();
    pieces_.clear();
    open_ = false;
    ++runs_;
}

}  // namespace lexaro
