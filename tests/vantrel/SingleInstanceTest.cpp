#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "ChannelFolder.h"
#include "SingleInstance.h"
#include "TestSupport.h"

using namespace vantrel;

TEST(SingleInstance, TheSecondAsksTheFirstToComeForward) {
  QTemporaryDir runtime;
  SingleInstance first(runtime.path());
  int raised = 0;
  QObject::connect(&first, &SingleInstance::raiseRequested, [&]() { ++raised; });
  ASSERT_TRUE(first.acquire());

  SingleInstance second(runtime.path());
  EXPECT_FALSE(second.acquire());
  second.notifyRunning();
  EXPECT_TRUE(waitUntil([&]() { return raised == 1; }));
}

// The channel lives in a folder of the user's own only: the runtime folder
// when nobody else may enter it, else one made under the cache folder.
TEST(ChannelFolder, OnlyAFolderOfTheUsersOwn) {
  QTemporaryDir root;
  const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
  const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
  const QString runtime = root.filePath("runtime");
  const QString channel = root.filePath("cache/lexaro/channel");
  QDir().mkpath(runtime);
  ::chmod(QFile::encodeName(runtime).constData(), 0700);
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
  qputenv("XDG_CACHE_HOME", QFile::encodeName(root.filePath("cache")));
  EXPECT_EQ(channelFolder(), runtime);

  ::chmod(QFile::encodeName(runtime).constData(), 0755);  // others may enter it
  EXPECT_EQ(channelFolder(), channel);
  struct stat info {};
  ASSERT_EQ(::lstat(QFile::encodeName(channel).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  qunsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(channelFolder(), channel);

  // A link in the channel's place leads somewhere not checked: no channel.
  QDir(channel).removeRecursively();
  const QString elsewhere = root.filePath("elsewhere");
  QDir().mkpath(elsewhere);
  ::chmod(QFile::encodeName(elsewhere).constData(), 0700);
  ASSERT_TRUE(QFile::link(elsewhere, channel));
  EXPECT_EQ(channelFolder(), QString());
  SingleInstance alone;
  EXPECT_TRUE(alone.acquire());  // without a channel it runs on its own
  EXPECT_TRUE(QDir(elsewhere).isEmpty());

  qputenv("XDG_RUNTIME_DIR", savedRuntime);
  qputenv("XDG_CACHE_HOME", savedCache);
  if (savedRuntime.isNull()) qunsetenv("XDG_RUNTIME_DIR");
  if (savedCache.isNull()) qunsetenv("XDG_CACHE_HOME");
}
