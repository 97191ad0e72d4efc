#pragma once

#include <QString>
#include <cstdint>

namespace vantrel {

// "0KB/s", "%.2lfKB/s" or "%.2lfMB/s" from whole kilobytes over milliseconds.
QString formatSpeed(std::uint64_t bytes, std::uint64_t milliseconds);

// Two-digit fields: "01 hours 02 minutes 05 seconds", "01 minutes 05 seconds",
// "09 seconds", "" for nothing left, "-- --" beyond 240 hours.
QString formatRemainTime(std::uint64_t seconds);

// The texts of the downloading view. A negative total means the response gave
// no size; what depends on it then reads "-- --".
QString formatTotalSize(qint64 total);
QString formatDownloadedSize(qint64 downloaded);
QString formatPercent(qint64 downloaded, qint64 total);

inline const QString& unknownText() {
  static const QString text = QStringLiteral("-- --");
  return text;
}

}  // namespace vantrel
