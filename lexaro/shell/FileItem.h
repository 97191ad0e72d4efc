#pragma once

#include <QString>
#include <QStringList>

namespace lexaro {

// The fields of one row of the file list, in column order. The list control's
// column texts are the only store of these fields; a row's password is kept
// beside the model (see FileList), since accessibility reads every cell.
enum FileItemColumn : int {
    FileName = 0,
    FileSize,
    PageCount,
    PageRange,
    Indicator,
    Format,
    Status,
    File,
    OutputFile,
    kFileItemColumns
};

// Column widths; 0 means storage only, never shown.
constexpr int kFileItemWidths[kFileItemColumns] = {300, 0, 0, 55, 0, 35, 139, 0, 0};
// Column headers: what accessibility names the cells by.
inline const char* const kFileItemHeaders[kFileItemColumns] = {
    "File name", "Size", "Pages", "Page range", "Progress", "Format", "Status", "Path", "Output file"};

// A row's stable identity: rows come and go during a run, positions shift.
using RowId = quint64;

// Status texts. A row that failed or was skipped carries its reason as the
// row's tool tip; a cancelled row says after which page it stopped.
inline const char* const kStatusReady = "Ready";
inline const char* const kStatusConverting = "Converting";
inline const char* const kStatusRecognising = "Recognising page %1";  // text recognition of a scanned page
inline const char* const kStatusSuccess = "Converted";
inline const char* const kStatusFailed = "Failed";
// The row's page-range text selects no page.
inline const char* const kStatusSkipped = "Skipped";
inline QString cancelledStatus(int page) { return QString("Cancelled after page %1").arg(page); }

inline const char* const kAllPages = "All Pages";

// "1 page", "3 pages".
inline QString pagesText(const QString& count) { return count + (count.trimmed() == "1" ? " page" : " pages"); }

// The texts of a freshly added row.
inline QStringList newFileItem(const QString& fileName, const QString& sizeText, const QString& pageCountText,
                               const QString& path, const QString& format = "docx") {
    QStringList fields;
    fields << fileName << sizeText << pageCountText << kAllPages << "0%" << format << kStatusReady << path
           << QString();
    return fields;
}

}  // namespace lexaro
