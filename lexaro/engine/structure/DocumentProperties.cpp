#include "structure/DocumentProperties.h"

#include <Object.h>
#include <PDFDoc.h>
#include <goo/GooString.h>
#include <tinyxml2.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "docx/XmlWriter.h"
#include "job/Paths.h"
#include "structure/PdfDate.h"
#include "structure/TextString.h"

namespace lexaro {

namespace {

constexpr char kDublinCore[] = "http://purl.org/dc/elements/1.1/";
constexpr char kPdfSchema[] = "http://ns.adobe.com/pdf/1.3/";
constexpr char kXmpSchema[] = "http://ns.adobe.com/xap/1.0/";
constexpr char kRdf[] = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";

std::string InfoText(PDFDoc& doc, const char* key) {
    const std::unique_ptr<GooString> value = doc.getDocInfoStringEntry(key);
    return value ? PdfTextToUtf8(value->toStr()) : std::string();
}

void FillMissing(std::string& field, const std::string& fallback) {
    if (field.empty()) field = fallback;
}

// The namespace a prefixed name is bound to, looked up through the element's
// ancestors; empty when unbound.
std::string NamespaceOf(const tinyxml2::XMLElement* element, const char* qualifiedName) {
    const char* colon = std::strchr(qualifiedName, ':');
    const std::string attribute =
        colon ? "xmlns:" + std::string(qualifiedName, colon - qualifiedName) : std::string("xmlns");
    for (const tinyxml2::XMLNode* n = element; n; n = n->Parent()) {
        const tinyxml2::XMLElement* e = n->ToElement();
        if (!e) continue;
        if (const char* uri = e->Attribute(attribute.c_str())) return uri;
    }
    return std::string();
}

const char* LocalName(const char* qualifiedName) {
    const char* colon = std::strchr(qualifiedName, ':');
    return colon ? colon + 1 : qualifiedName;
}

bool Is(const tinyxml2::XMLElement* e, const char* ns, const char* local) {
    return std::strcmp(LocalName(e->Name()), local) == 0 && NamespaceOf(e, e->Name()) == ns;
}

std::string Trimmed(const char* text) {
    std::string s = text ? text : "";
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return std::string();
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// A property's value: its text, or its rdf:Alt/Seq/Bag items ("x-default"
// first among alternatives, sequence items joined with "; ").
std::string PropertyValue(const tinyxml2::XMLElement* property) {
    const tinyxml2::XMLElement* container = property->FirstChildElement();
    if (!container) return Trimmed(property->GetText());
    std::vector<std::string> items;
    std::string preferred;
    for (const tinyxml2::XMLElement* li = container->FirstChildElement(); li; li = li->NextSiblingElement()) {
        if (!Is(li, kRdf, "li")) continue;
        const std::string text = Trimmed(li->GetText());
        if (text.empty()) continue;
        const char* lang = li->Attribute("xml:lang");
        if (lang && std::strcmp(lang, "x-default") == 0 && preferred.empty()) preferred = text;
        items.push_back(text);
    }
    if (Is(container, kRdf, "Alt")) return !preferred.empty() ? preferred : items.empty() ? "" : items.front();
    std::string joined;
    for (const std::string& item : items) joined += (joined.empty() ? "" : "; ") + item;
    return joined;
}

void TakeProperty(DocumentProperties& p, const std::string& ns, const char* local, const std::string& value) {
    if (value.empty()) return;
    if (ns == kDublinCore) {
        if (!std::strcmp(local, "title")) FillMissing(p.title, value);
        else if (!std::strcmp(local, "creator")) FillMissing(p.creator, value);
        else if (!std::strcmp(local, "description")) FillMissing(p.subject, value);
    } else if (ns == kPdfSchema && !std::strcmp(local, "Keywords")) {
        FillMissing(p.keywords, value);
    } else if (ns == kXmpSchema) {
        if (!std::strcmp(local, "CreateDate")) FillMissing(p.created, XmpDateToW3cdtf(value));
        else if (!std::strcmp(local, "ModifyDate")) FillMissing(p.modified, XmpDateToW3cdtf(value));
    }
}

void ReadDescriptions(const tinyxml2::XMLElement* element, DocumentProperties& p, int depth) {
    if (depth > 32) return;
    for (const tinyxml2::XMLElement* e = element; e; e = e->NextSiblingElement()) {
        if (Is(e, kRdf, "Description")) {
            // Simple properties may be written as attributes of the description.
            for (const tinyxml2::XMLAttribute* a = e->FirstAttribute(); a; a = a->Next())
                if (std::strchr(a->Name(), ':'))
                    TakeProperty(p, NamespaceOf(e, a->Name()), LocalName(a->Name()), Trimmed(a->Value()));
            for (const tinyxml2::XMLElement* prop = e->FirstChildElement(); prop; prop = prop->NextSiblingElement())
                TakeProperty(p, NamespaceOf(prop, prop->Name()), LocalName(prop->Name()), PropertyValue(prop));
        } else {
            ReadDescriptions(e->FirstChildElement(), p, depth + 1);
        }
    }
}

// The packet without its xpacket processing instructions: TinyXML-2 takes
// the trailing one for a misplaced declaration and rejects the whole packet.
std::string WithoutPacketWrapper(const std::string& xmp) {
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = xmp.find("<?xpacket"); at != std::string::npos; at = xmp.find("<?xpacket", from)) {
        out.append(xmp, from, at - from);
        const std::size_t end = xmp.find("?>", at);
        if (end == std::string::npos) return out;
        from = end + 2;
    }
    out.append(xmp, from, std::string::npos);
    return out;
}

}  // namespace

bool DocumentProperties::empty() const {
    return title.empty() && creator.empty() && subject.empty() && keywords.empty() && created.empty() &&
           modified.empty();
}

DocumentProperties ParseXmpProperties(const std::string& xmp) {
    DocumentProperties p;
    tinyxml2::XMLDocument xml;
    const std::string packet = WithoutPacketWrapper(xmp);
    if (xml.Parse(packet.data(), packet.size()) != tinyxml2::XML_SUCCESS) return p;
    ReadDescriptions(xml.FirstChildElement(), p, 0);
    return p;
}

DocumentProperties ReadDocumentProperties(PDFDoc& doc) {
    DocumentProperties p;
    p.title = InfoText(doc, "Title");
    p.creator = InfoText(doc, "Author");
    p.subject = InfoText(doc, "Subject");
    p.keywords = InfoText(doc, "Keywords");
    if (const auto d = doc.getDocInfoStringEntry("CreationDate")) p.created = PdfDateToW3cdtf(d->toStr());
    if (const auto d = doc.getDocInfoStringEntry("ModDate")) p.modified = PdfDateToW3cdtf(d->toStr());
    if (p.title.empty() || p.creator.empty() || p.subject.empty() || p.keywords.empty() || p.created.empty() ||
        p.modified.empty()) {
        if (const std::unique_ptr<GooString> xmp = doc.readMetadata()) {
            const DocumentProperties x = ParseXmpProperties(xmp->toStr());
            FillMissing(p.title, x.title);
            FillMissing(p.creator, x.creator);
            FillMissing(p.subject, x.subject);
            FillMissing(p.keywords, x.keywords);
            FillMissing(p.created, x.created);
            FillMissing(p.modified, x.modified);
        }
    }
    return p;
}

std::string CorePropertiesXml(const DocumentProperties& p) {
    XmlWriter xml;
    xml.raw("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n");
    xml.start("cp:coreProperties");
    xml.attr("xmlns:cp", "http://schemas.openxmlformats.org/package/2006/metadata/core-properties");
    xml.attr("xmlns:dc", kDublinCore);
    xml.attr("xmlns:dcterms", "http://purl.org/dc/terms/");
    xml.attr("xmlns:dcmitype", "http://purl.org/dc/dcmitype/");
    xml.attr("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance");
    const std::pair<const char*, const std::string*> texts[] = {
        {"dc:title", &p.title}, {"dc:subject", &p.subject}, {"dc:creator", &p.creator}, {"cp:keywords", &p.keywords}};
    for (const auto& t : texts) {
        if (t.second->empty()) continue;
        xml.start(t.first);
        xml.text(*t.second);
        xml.end();
    }
    const std::pair<const char*, const std::string*> dates[] = {{"dcterms:created", &p.created},
                                                                {"dcterms:modified", &p.modified}};
    for (const auto& d : dates) {
        if (d.second->empty()) continue;
        xml.start(d.first);
        xml.attr("xsi:type", "dcterms:W3CDTF");
        xml.text(*d.second);
        xml.end();
    }
    xml.end();
    return xml.take();
}

bool WriteCoreProperties(const std::string& packageFolder, const DocumentProperties& properties) {
    if (properties.empty()) return true;
    const std::string text = CorePropertiesXml(properties);
    const std::string path = WithSlash(packageFolder) + "docProps/core.xml";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace lexaro
