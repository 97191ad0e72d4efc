#include "Manifest.h"

#include <QRegularExpression>
#include <QStringList>
#include <tinyxml2.h>

namespace vantrel {
namespace {

// The whole value of an element's first child node, if it has one.
bool firstChildValue(const tinyxml2::XMLElement* element, QString* value) {
  if (!element) return false;
  const tinyxml2::XMLNode* child = element->FirstChild();
  if (!child || !child->Value()) return false;
  *value = QString::fromUtf8(child->Value());
  return true;
}

}  // namespace

bool readManifest(const QByteArray& bytes, Manifest* out) {
  *out = Manifest();
  tinyxml2::XMLDocument doc;
  if (doc.Parse(bytes.constData(), static_cast<size_t>(bytes.size())) != tinyxml2::XML_SUCCESS)
    return false;
  const tinyxml2::XMLElement* root = doc.FirstChildElement();
  const tinyxml2::XMLElement* entry = root ? root->FirstChildElement() : nullptr;
  if (!entry) return false;

  const tinyxml2::XMLElement* item = entry->FirstChildElement();
  QString* const fields[] = {&out->version, &out->setupUrl, &out->fileUrl, &out->notes};
  for (QString* field : fields) {
    if (!firstChildValue(item, field)) {
      *out = Manifest();
      return false;
    }
    item = item->NextSiblingElement();
  }
  QString text;
  if (firstChildValue(item, &text)) out->digest = text.trimmed();
  item = item ? item->NextSiblingElement() : nullptr;
  bool ok = false;
  if (firstChildValue(item, &text)) {
    const qint64 size = text.trimmed().toLongLong(&ok);
    if (ok && size >= 0) out->size = size;
  }
  item = item ? item->NextSiblingElement() : nullptr;
  if (firstChildValue(item, &text)) {
    const quint64 issued = text.trimmed().toULongLong(&ok);
    if (ok) out->issued = issued;
  }
  return true;
}

QString notesForDisplay(const QString& notes) {
  QString shown = notes;
  shown.replace(QLatin1Char('>'), QStringLiteral("\n>"));
  return shown;
}

bool digestListed(const QString& digestText, const QByteArray& actualHex) {
  static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
  const QString actual = QString::fromLatin1(actualHex).toLower();
  const QStringList listed = digestText.split(separators, Qt::SkipEmptyParts);
  for (const QString& digest : listed)
    if (digest.size() == 64 && digest.toLower() == actual) return true;
  return false;
}

}  // namespace vantrel
