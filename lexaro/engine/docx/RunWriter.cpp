#include "docx/RunWriter.h"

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

void RunWriter::add(const RunStyle& style, const std::string& text, bool tabBefore) {
    if (text.empty() && !tabBefore) return;
    if (open_ && style != style_) flush();
    if (!open_) {
        style_ = style;
        open_ = true;
    }
    if (tabBefore) pieces_.push_back({true, std::string()});
    if (text.empty()) return;
    if (!pieces_.empty() && !pieces_.back().tab)
        pieces_.back().text += text;
    else
        pieces_.push_back({false, text});
}

void RunWriter::flush() {
    if (!open_) return;
    if (!formatted_ || formattedStyle_ != style_) {
        formattedXml_ = RunPropertiesXml(style_);
        formattedStyle_ = style_;
        formatted_ = true;
    }
    xml_.start("w:r");
    if (!formattedXml_.empty()) xml_.raw(formattedXml_);
    for (const Piece& p : pieces_) {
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
