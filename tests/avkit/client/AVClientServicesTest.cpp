// The AV context's shared services: the two task threads handed out by
// kind.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "avkit/XPlatform/xputil/xpbase.h"
#include "avkit/XPlatform/xputil/xptask.h"
#include "avkit/XPlatform/xputil/xpthread.h"
#include "avkit/client/CWorkTaskHelp.h"
#include "tests/avkit/XPlatform/xputil/XPTaskTestSupport.h"

namespace avclienttest {

TEST(CWorkTaskHelpTest, HelpersOfOneKindShareOneNamedThread) {
  CWorkTaskHelp first(kWorkTaskDefault);
  CWorkTaskHelp second(kWorkTaskDefault);
  CWorkTaskHelp network(kWorkTaskNetwork);
  EXPECT_EQ(first.GetTask(), second.GetTask());
  EXPECT_NE(first.GetTask(), network.GetTask());
  EXPECT_STREQ(first.GetTask()->Name(), "sdk_task_default");
  EXPECT_STREQ(network.GetTask()->Name(), "sdk_task_network");
  uint64_t ranOn[2] = {0, 0};
  ASSERT_TRUE(xptasktest::runOn(first.GetTask(), [&] { ranOn[0] = xpthread_selfid(); }));
  ASSERT_TRUE(xptasktest::runOn(second.GetTask(), [&] {
    ranOn[1] = xpthread_selfid();
    EXPECT_TRUE(second.IsWorkThread());
  }));
  EXPECT_EQ(ranOn[0], ranOn[1]);
  EXPECT_EQ(first.GetThreadId(), ranOn[0]);
  EXPECT_FALSE(first.IsWorkThread());
}

TEST(CWorkTaskHelpTest, TheThreadOutlivesItsHelpers) {
  CXPTaskIO* task = nullptr;
  {
    CWorkTaskHelp help(kWorkTaskNetwork);
    task = help.GetTask();
  }
  CWorkTaskHelp again(kWorkTaskNetwork);
  EXPECT_EQ(again.GetTask(), task);
  EXPECT_TRUE(again.GetTask()->IsRunning());
}

}  // namespace avclienttest
