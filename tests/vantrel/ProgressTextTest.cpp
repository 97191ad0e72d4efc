#include <gtest/gtest.h>

#include "ProgressText.h"

using namespace vantrel;

TEST(ProgressText, Speed) {
  struct Row {
    std::uint64_t bytes, ms;
    const char* text;
  };
  const Row rows[] = {
      {3000000, 1500, "1.91MB/s"},   // 2929 whole KB, 1952.67 KB/s
      {512000, 1200, "416.67KB/s"},  // 500 whole KB
      {1023, 1000, "0.00KB/s"},      // less than one whole kilobyte
      {1048576, 1000, "1.00MB/s"},   // exactly 1024 KB/s
      {1047552, 1000, "1023.00KB/s"},
      {5000, 0, "0KB/s"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(formatSpeed(row.bytes, row.ms), QString::fromLatin1(row.text));
  }
}

TEST(ProgressText, RemainTime) {
  struct Row {
    std::uint64_t seconds;
    const char* text;
  };
  const Row rows[] = {
      {3725, "01 hours 02 minutes 05 seconds"},
      {65, "01 minutes 05 seconds"},
      {9, "09 seconds"},
      {0, ""},
      {60, "01 minutes 00 seconds"},
      {3600, "01 hours 00 minutes 00 seconds"},
      {240 * 3600 + 3599, "240 hours 59 minutes 59 seconds"},
      {241 * 3600, "-- --"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.seconds);
    EXPECT_EQ(formatRemainTime(row.seconds), QString::fromLatin1(row.text));
  }
}

TEST(ProgressText, SizesAndPercent) {
  EXPECT_EQ(formatTotalSize(12939428), "/12.34MB)");
  EXPECT_EQ(formatDownloadedSize(3670016), "(3.50MB");
  EXPECT_EQ(formatPercent(3670016, 12939428), "28%");
  EXPECT_EQ(formatPercent(12939428, 12939428), "100%");
  // Without a Content-Length what depends on the total cannot be known.
  EXPECT_EQ(formatTotalSize(-1), "/-- --)");
  EXPECT_EQ(formatPercent(3670016, -1), "-- --");
  EXPECT_EQ(formatPercent(0, 0), "-- --");
}
