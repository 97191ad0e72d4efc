#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "SingleInstance.h"
#include "TestSupport.h"

using namespace vantrel;

TEST(SingleInstance, TheSecondAsksTheFirstToComeForward) {
  QTemporaryDir runtime;
  CSingleInstance first(runtime.path());
  int raised = 0;
  QObject::connect(&first, &CSingleInstance::raiseRequested, [&]() { ++raised; });
  ASSERT_TRUE(first.Acquire());

  CSingleInstance second(runtime.path());
  EXPECT_FALSE(second.Acquire());
  second.NotifyRunning();
  EXPECT_TRUE(WaitUntil([&]() { return raised == 1; }));
}
