#pragma once

#include <QString>
#include <QStringList>

namespace lexaro {

// The fields of one row of the file list, in column order. The list control's
// column texts are the only store of these fields.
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
    Password,
    kFileItemColumns
};

// Column widths; 0 means storage only, never shown.
constexpr int kFileItemWidths[kFileItemColumns] = {300, 0, 0, 55, 0, 35, 139, 0, 0, 0};

// A row's stable identity: rows come and go during a run, positions shift.
using RowId = quint64;

// Status texts.
inline const char* const kStatusReady = "Ready!";
inline const char* const kStatusConverting = "Converting";
inline const char* const kStatusSuccess = "Success!";
inline const char* const kStatusInitErr = "Init err!";
inline const char* const kStatusCancel = "Cancel!";
// The run placed no .docx for the row.
inline const char* const kStatusSaveErr = "Save err!";
// The row's page-range text selects no page.
inline const char* const kStatusSkipped = "Skipped!";

inline const char* const kAllPages = "All Pages";

// The texts of a freshly added row.
inline QStringList newFileItem(const QString& fileName, const QString& sizeText, const QString& pageCountText,
                               const QString& path, const QString& password) {
    QStringList fields;
    fields << fileName << sizeText << pageCountText << kAllPages << "0%" << "docx" << kStatusReady << path
           << QString() << password;
    return fields;
}

}  // namespace lexaro
