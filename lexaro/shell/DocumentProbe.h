#pragma once

#include <QString>

namespace lexaro {

// "%.1f KB" of the length, or "%.1lf MB" above 1024.0 KB.
QString fileSizeText(qint64 bytes);
// The message for a Poppler error code after opening (caption "Error").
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
