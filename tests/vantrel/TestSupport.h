#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// Runs the event loop until `done` holds or `limitMs` has passed; returns `done()`.
bool waitUntil(const std::function<bool()>& done, int limitMs = 15000);

QByteArray readBytes(const QString& path);
void writeBytes(const QString& path, const QByteArray& bytes);
QString sha256Hex(const QByteArray& bytes);

// A digest that stands for "some file" where the file does not matter.
QString anyDigest();

// A manifest in the usual shape: root, release entry, then the children given;
// an empty digest, size or issue number leaves its element out.
QByteArray manifestXml(const QString& version, const QString& setupUrl, const QString& fileUrl,
                       const QString& notes, const QString& digest = anyDigest(),
                       const QString& size = QStringLiteral("1048576"), const QString& issued = QStringLiteral("1"));

// The names in a folder, for checking that nothing was left behind.
QStringList folderEntries(const QString& folder);
