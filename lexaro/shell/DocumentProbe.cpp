#include "DocumentProbe.h"

#include <PDFDoc.h>
#include <goo/GooString.h>

#include <memory>
#include <mutex>
#include <optional>

#include "language/PopplerSetup.h"

namespace lexaro {

QString fileSizeText(qint64 bytes) {
    double kb = double(bytes) / 1024.0;
    if (kb > 1024.0) return QString::asprintf("%.1lf MB", kb / 1024.0);
    return QString::asprintf("%.1f KB", kb);
}

QString openErrorMessage(int code) {
    switch (code) {
    case 1: return "the file could not be opened";
    case 2: return "its page catalogue could not be read";
    case 3: return "the PDF file is damaged and could not be repaired";
    case 4: return "it is encrypted and the password is missing or wrong";
    case 8: return "the PDF file does not allow this";
    case 10: return "the file could not be read (input/output error)";
    default: return QString("the PDF file could not be read (error %1)").arg(code);
    }
}

PdfProbe probePdf(const QString& path, const QString& password) {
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
