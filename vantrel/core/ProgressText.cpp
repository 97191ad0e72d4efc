#include "ProgressText.h"

namespace vantrel {
namespace {

constexpr double kMegabyte = 1024.0 * 1024.0;

QString twoDigits(std::uint64_t value) {
  return QString::asprintf("%d%d", static_cast<int>(value / 10), static_cast<int>(value % 10));
}

}  // namespace

QString formatSpeed(std::uint64_t bytes, std::uint64_t milliseconds) {
  if (milliseconds == 0) return QStringLiteral("0KB/s");
  const double kbPerSecond = static_cast<double>(bytes >> 10) * 1000.0 / static_cast<double>(milliseconds);
  if (kbPerSecond < 1024.0) return QString::asprintf("%.2lfKB/s", kbPerSecond);
  return QString::asprintf("%.2lfMB/s", kbPerSecond / 1024.0);
}

QString formatRemainTime(std::uint64_t seconds) {
  const std::uint64_t hours = seconds / 3600;
  const std::uint64_t minutes = seconds % 3600 / 60;
  const std::uint64_t rest = seconds % 60;
  if (hours > 240) return unknownText();
  if (hours > 0)
    return twoDigits(hours) + QStringLiteral(" hours ") + twoDigits(minutes) +
           QStringLiteral(" minutes ") + twoDigits(rest) + QStringLiteral(" seconds");
  if (minutes > 0)
    return twoDigits(minutes) + QStringLiteral(" minutes ") + twoDigits(rest) + QStringLiteral(" seconds");
  if (rest > 0) return twoDigits(rest) + QStringLiteral(" seconds");
  return QString();
}

QString formatTotalSize(qint64 total) {
  if (total < 0) return QStringLiteral("/") + unknownText() + QStringLiteral(")");
  return QString::asprintf("/%.2lfMB)", static_cast<double>(total) / kMegabyte);
}

QString formatDownloadedSize(qint64 downloaded) {
  return QString::asprintf("(%.2lfMB", static_cast<double>(downloaded) / kMegabyte);
}

QString formatPercent(qint64 downloaded, qint64 total) {
  if (total <= 0) return unknownText();
  const double share = (static_cast<double>(downloaded) / kMegabyte) / (static_cast<double>(total) / kMegabyte);
  return QString::asprintf("%d%%", static_cast<int>(share * 100.0));
}

}  // namespace vantrel
