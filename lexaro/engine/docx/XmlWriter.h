#pragma once

#include <string>
#include <vector>

namespace lexaro {

// Streaming XML builder with the add / into / attribute / text / out steps the
// document part is written with. Attributes are written in the order they are
// set; an element without children closes as "<name/>".
class XmlWriter {
public:
    // Adds an element after the current one and goes into it.
    void start(const char* name);
    // Sets an attribute on the element just started (before any child or text).
    void attr(const char* name, const std::string& value);
    void attr(const char* name, const char* value);
    // Sets the element's text, escaped.
    void text(const std::string& value);
    // Goes out to the parent level.
    void end();
    // An element with no children: start, attributes in pairs, end.
    void empty(const char* name, std::initializer_list<std::pair<const char*, std::string>> attrs = {});

    // Appends already well-formed XML at the current position.
    void raw(const std::string& xml);

    std::size_t depth() const { return open_.size(); }
    const std::string& str() const { return out_; }
    std::string take();
    // Closes what is open and returns the text, which stays in the writer
    // until clear.
    const std::string& finish();
    // Empties the writer but keeps its buffer, so a writer used for page
    // after page allocates and faults its memory in once.
    void clear();
    // Room for n bytes up front, for callers that know they write a lot.
    void reserve(std::size_t n) { out_.reserve(n); }

private:
    void closeStartTag();

    std::string out_;
    std::vector<const char*> open_;
    bool startTagOpen_ = false;
};

// Escapes text for element content or an attribute value; drops the control
// characters XML 1.0 does not allow.
std::string XmlEscape(const std::string& text);
// Appends text to out escaped as XmlEscape does.
void AppendXmlEscaped(std::string& out, const std::string& text);

// printf-style formatting into a std::string ("%f", "%.3f", "%d", ...).
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace lexaro
