#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// Runs the event loop until `done` holds or `limitMs` has passed; returns `done()`.
bool waitUntil(const std::function<bool()>& done, int limitMs = 15000);

QByteArray readBytes(const QString& path);
void writeBytes(const QString& path, const QByteArray& bytes);
QString sha256Hex(const QByteArray& bytes);

// A manifest in the usual shape: root, release entry, then the children given.
QByteArray manifestXml(const QString& version, const QString& setupUrl, const QString& fileUrl,
                       const QString& notes, const QString& digest = QString());

// The names in a folder, for checking that nothing was left behind.
QStringList folderEntries(const QString& folder);
