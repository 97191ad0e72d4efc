#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// Runs the event loop until `done` holds or `limitMs` has passed; returns `done()`.
bool WaitUntil(const std::function<bool()>& done, int limitMs = 15000);

QByteArray ReadBytes(const QString& path);
void WriteBytes(const QString& path, const QByteArray& bytes);
QString Sha256Hex(const QByteArray& bytes);

// A manifest in the usual shape: root, release entry, then the children given.
QByteArray ManifestXml(const QString& version, const QString& setupUrl, const QString& fileUrl,
                       const QString& notes, const QString& digest = QString());

// The names in a folder, for checking that nothing was left behind.
QStringList FolderEntries(const QString& folder);
