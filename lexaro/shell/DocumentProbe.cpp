#include "DocumentProbe.h"

#include <PDFDoc.h>
#include <goo/GooString.h>

#include <memory>
#include <mutex>
#include <optional>

#include "language/PopplerSetup.h"

namespace lexaro {

QString SizeText(qint64 bytes) {
    double kb = double(bytes) / 1024.0;
    if (kb > 1024.0) return QString::asprintf("%.1lf MB", kb / 1024.0);
    return QString::asprintf("%.1f KB", kb);
}

QString OpenErrorMessage(int code) {
    switch (code) {
    case 1: return "couldn't open the PDF file";
    case 2: return "couldn't read the page catalog";
    case 3: return "PDF file was damaged and couldn't be repaired";
    case 4: return "file was encrypted and password was incorrect or not supplied";
    case 5: return "nonexistent or invalid highlight file";
    case 6: return "invalid printer";
    case 7: return "error during printing";
    case 8: return "PDF file doesn't allow that operation";
    case 9: return "invalid page number";
    case 10: return "file I/O error";
    default: return "Unexpect Error";
    }
}

PdfProbe ProbePdf(const QString& path, const QString& password) {
    EnsureGlobalParams();
    std::shared_lock<std::shared_mutex> lock(GlobalParamsMutex());
    std::optional<GooString> pw;
    if (!password.isEmpty()) pw = GooString(password.toStdString());
    PDFDoc doc(std::make_unique<GooString>(path.toStdString()), pw, pw);
    PdfProbe probe;
    probe.errorCode = doc.isOk() ? 0 : (doc.getErrorCode() != 0 ? doc.getErrorCode() : -1);
    if (probe.errorCode == 0) {
        probe.encrypted = doc.isEncrypted();
        probe.pageCount = doc.getNumPages();
    }
    return probe;
}

}  // namespace lexaro
