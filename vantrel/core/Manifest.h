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
  QString digest;  // fifth child: SHA-256 of the update file, hex (several may be listed)
  qint64 size = -1;   // sixth child: the most bytes the update file may have
  quint64 issued = 0; // seventh child: the publisher's issue number, larger for newer manifests
};

// False when the text is no XML or one of the first four entries is missing or
// has no content; `out` is then left empty. The later entries are read when
// present; whether they must be is the checker's decision.
bool readManifest(const QByteArray& bytes, Manifest* out);

// Release notes for display: every item begins with '>' on a line of its own.
QString notesForDisplay(const QString& notes);

// True when the hex SHA-256 `actualHex` is one of the digests listed (separated
// by white space or commas) in the manifest's digest text.
bool digestListed(const QString& digestText, const QByteArray& actualHex);

}  // namespace vantrel
