#include <QTemporaryDir>
#include <gtest/gtest.h>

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
