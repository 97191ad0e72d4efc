/*
 * Builds XML as one growing string. start leaves its tag unclosed so that attr can add to it; the
 * next start, text or raw closes it with ">", and end closes it with "/>" when nothing came
 * between. A stack of open names supplies the end tags. Values and text are escaped on the way in,
 * while raw takes its input as it stands, so that must already be well-formed.
 */
#include "docx/XmlWriter.h"

#include <cstdarg>
#include <cstdio>

namespace lexaro {

void XmlWriter::start(const char* name) {
    closeStartTag();
    out_ += '<';
    out_ += name;
    open_.push_back(name);
    startTagOpen_ = true;
}

// Does not check that a tag is still open: call it right after start or another attr, before any
// content.
void XmlWriter::attr(const char* name, const std::string& value) {
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    AppendXmlEscaped(out_, value);
    out_ += '"';
}

void XmlWriter::attr(const char* name, const char* value) { attr(name, std::string(value)); }

void XmlWriter::text(const std::string& value) {
    closeStartTag();
    AppendXmlEscaped(out_, value);
}

void XmlWriter::end() {
    if (open_.empty()) return;
    if (startTagOpen_) {
        out_ += "/>";
        startTagOpen_ = false;
    } else {
        out_ += "</";
        out_ += open_.back();
        out_ += '>';
    }
    open_.pop_back();
}

void XmlWriter::empty(const char* name,
                      std::initializer_list<std::pair<const char*, std::string>> attrs) {
    start(name);
    for (const auto& a : attrs) attr(a.first, a.second);
    end();
}

void XmlWriter::raw(const std::string& xml) {
    closeStartTag();
    out_ += xml;
}

// Closes what is still open, then empties the writer by the swap, so it can start a new document;
// finish closes likewise but lends out the buffer, which later calls change.
std::string XmlWriter::take() {
    while (!open_.empty()) end();
    std::string result;
    result.swap(out_);
    return result;
}

const std::string& XmlWriter::finish() {
    while (!open_.empty()) end();
    return out_;
}

void XmlWriter::clear() {
    out_.clear();
    open_.clear();
    startTagOpen_ = false;
}

void XmlWriter::closeStartTag() {
    if (startTagOpen_) {
        out_ += '>';
        startTagOpen_ = false;
    }
}

namespace {

// One look-up per byte: shape paths and long runs of text pass through here.
struct EscapeTable {
    bool needs[256] = {};
    constexpr EscapeTable() {
        for (int c = 0; c < 0x20; ++c) needs[c] = true;
        needs[static_cast<unsigned char>('&')] = needs[static_cast<unsigned char>('<')] = true;
        needs[static_cast<unsigned char>('>')] = needs[static_cast<unsigned char>('"')] = true;
    }
};
constexpr EscapeTable kEscape;

// The unsigned parameter keeps bytes from 0x80 up, the parts of UTF-8 characters, inside the
// table.
bool NeedsEscape(unsigned char c) { return kEscape.needs[c]; }

}  // namespace

std::string XmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    AppendXmlEscaped(out, text);
    return out;
}

void AppendXmlEscaped(std::string& out, const std::string& text) {
    // Most text needs no escape: copy stretches whole.
    std::size_t plain = 0;
    while (plain < text.size() && !NeedsEscape(static_cast<unsigned char>(text[plain]))) ++plain;
    out.append(text, 0, plain);
    for (std::size_t i = plain; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\t': case '\n': case '\r': out += static_cast<char>(c); break;
        default:
            // Other control characters are dropped, as XML 1.0 does not allow them.
            if (c >= 0x20) out += static_cast<char>(c);
        }
    }
}

std::string Format(const char* fmt, ...) {
    char small[128];
    va_list args;
    va_start(args, fmt);
    // The first vsnprintf uses up args, so a second pass for long text needs its own copy.
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(small, sizeof small, fmt, args);
    va_end(args);
    std::string result;
    if (n < 0) {
        va_end(copy);
        return result;
    }
    // n leaves out the terminating null: 127 characters fit in small, 128 take the other branch.
    // There the string gets one byte more for the null and is cut back afterwards.
    if (static_cast<size_t>(n) < sizeof small) {
        result.assign(small, static_cast<size_t>(n));
    } else {
        result.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(&result[0], result.size(), fmt, copy);
        result.resize(static_cast<size_t>(n));
    }
    va_end(copy);
    return result;
}

}  // namespace lexaro
