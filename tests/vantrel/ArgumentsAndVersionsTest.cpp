#include <gtest/gtest.h>

#include "CompareVersions.h"
#include "LaunchArguments.h"
#include "Manifest.h"
#include "UpdateChecker.h"

using namespace vantrel;

TEST(CompareVersions, CodesForTheVersionGrammar) {
  struct Row {
    const char* newer;
    const char* current;
    int expected;
  };
  const Row rows[] = {
      {"2.8.0.2", "2.8.0.1", 1},    {"2.8.1", "2.8.0.1", 1},      {"2.9.0.0", "2.8.0.1", 2},
      {"3.0", "2.8.0.1", 2},        {"2.8.0.1", "2.8.0.1", 0},    {"2.7.9.9", "2.8.0.1", -1},
      {"2..9", "2.8.0.1", 2},       {"2.8.0.1.1", "2.8.0.1", -21}, {"2.9a", "2.8.0.1", -21},
      {"3.0", "3.0.0.0", 0},        {".3.0.", "3", 0},            {"2.8.0.1", "2.8.0.x", -22},
      {"2.8.0.1", "1.2.3.4.5", -22}, {"2.x", "1.y", -21},          {"2.8.0.10", "2.8.0.9", 1},
      {"10.0", "9.99.99.99", 2},    {"-3", "2", -21},             {"+3", "2", -21},
      {"2. 9", "2.8", -21},         {"2147483647", "2147483646", 2}, {"2147483648", "1", -21},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.newer) + " vs " + row.current);
    EXPECT_EQ(compareVersions(QString::fromLatin1(row.newer), QString::fromLatin1(row.current)), row.expected);
  }
}

TEST(LaunchArguments, PositionsAndShowFlag) {
  const QStringList five = {"2.8.0.1", "/opt/lex\"aro\"/lexaro", "http://127.0.0.1/release/lexaro-windows/",
                            "App_Update.xml", "Lexaro for windows"};
  LaunchArguments args;
  ASSERT_TRUE(parseLaunchArguments(five, &args));
  EXPECT_EQ(args.currentVersion, "2.8.0.1");
  EXPECT_EQ(args.appPath, "/opt/lexaro/lexaro");
  EXPECT_EQ(args.appFileName, "lexaro");
  EXPECT_EQ(args.baseUrl, "http://127.0.0.1/release/lexaro-windows/");
  EXPECT_EQ(args.manifestName, "App_Update.xml");
  EXPECT_EQ(args.appName, "Lexaro for windows");
  EXPECT_EQ(args.showFlag, 0);

  struct Row {
    const char* flag;
    int expected;
  };
  for (const Row& row : {Row{"1", 1}, Row{"0", 0}, Row{"abc", 0}, Row{"7", 7}, Row{"", 0}}) {
    SCOPED_TRACE(row.flag);
    ASSERT_TRUE(parseLaunchArguments(five + QStringList{QString::fromLatin1(row.flag)}, &args));
    EXPECT_EQ(args.showFlag, row.expected);
  }
  EXPECT_FALSE(parseLaunchArguments(five.mid(0, 4), &args));
  EXPECT_FALSE(parseLaunchArguments({}, &args));
}

TEST(Manifest, NotesPutEveryItemOnItsOwnLine) {
  EXPECT_EQ(notesForDisplay(">Faster conversion>Fixed tables").split('\n'),
            QStringList({"", ">Faster conversion", ">Fixed tables"}));
  EXPECT_EQ(notesForDisplay("No items"), "No items");
}

TEST(Manifest, DigestMustBeListed) {
  const QByteArray a(64, 'a');
  const QString b(64, 'b');
  EXPECT_TRUE(digestListed(QString(64, 'A'), a));  // case does not matter
  EXPECT_TRUE(digestListed(b + "\n  " + QString(64, 'a'), a));
  EXPECT_TRUE(digestListed(b + "," + QString(64, 'a'), a));
  EXPECT_FALSE(digestListed(b, a));
  EXPECT_FALSE(digestListed(QString(), a));
  EXPECT_FALSE(digestListed(QString(63, 'a'), QByteArray(63, 'a')));  // not a SHA-256
}

TEST(FileNames, OnlyPlainNamesAreUsed) {
  for (const char* good : {"setup.exe", "App_Update.xml", "..setup", "a b.bin"}) EXPECT_TRUE(isPlainFileName(good)) << good;
  for (const char* bad : {"", ".", "..", "a/b", "a\\b", "/"}) EXPECT_FALSE(isPlainFileName(bad)) << bad;
}
