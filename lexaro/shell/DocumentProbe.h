#pragma once

#include <QString>

namespace lexaro {

// "%.1f KB" of the length, or "%.1lf MB" above 1024.0 KB.
QString fileSizeText(qint64 bytes);
// Why a file could not be opened, for a Poppler error code: a phrase that
// completes "Lexaro could not add <file>: ...".
QString openErrorMessage(int code);

// What Poppler says about a file.
struct PdfProbe {
    int errorCode = 0;      // 0 when the document opened
    bool encrypted = false;
    int pageCount = 0;
};

// Opens the document with Poppler on the calling thread (under the shared
// lock of the global parameters) and closes it again.
PdfProbe probePdf(const QString& path, const QString& password = QString());

}  // namespace lexaro
