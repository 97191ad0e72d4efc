#pragma once

#include <QByteArray>
#include <QString>

namespace vantrel {

// The release entry of a manifest, read by position: root, its first child
// element, and that element's child elements in order.
struct Manifest {
  QString version;
  QString setupUrl;
  QString fileUrl;
  QString notes;
  QString digest;  // optional fifth child: SHA-256 of the update file, hex
};

// False when the file cannot be loaded or one of the first four entries is
// missing or has no content; `out` is then left empty.
bool readManifest(const QString& path, Manifest* out);

// Release notes for display: every item begins with '>' on a line of its own.
QString notesForDisplay(const QString& notes);

// True when the hex SHA-256 `actualHex` is one of the digests listed (separated
// by white space or commas) in the manifest's digest text.
bool digestListed(const QString& digestText, const QByteArray& actualHex);

}  // namespace vantrel
