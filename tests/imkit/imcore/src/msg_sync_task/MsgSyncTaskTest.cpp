// The offline sync against replies made by hand: request bytes, the end
// request that waits for nothing, a flag the client does not know, and the
// one-sync-at-a-time rule across a sign-out.
#include <gtest/gtest.h>

#include "imkit/imcore/src/msg_sync_task/MsgSyncDoResultTask.h"
#include "imkit/imcore/src/msg_sync_task/SyncBusyFlag.h"
#include "tests/imkit/imcore/src/msg_manager/ManagerTestSupport.h"
#include "tests/imkit/imcore/src/msg_sync_task/SyncTestSupport.h"
#include "tests/imkit/imcore/src/pbgen/WireBytes.h"

namespace imcore::testing {
namespace {

using improto_test::bytesFromHex;
using improto_test::hexNorm;
using improto_test::hexOf;

constexpr const char* kSync = "im_open_msg.msg_sync";

class SyncTaskTest : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    InitAndLoad(true);
  }
  std::shared_ptr<bool> Start(uint32_t fromPush = 0) {
    auto done = std::make_shared<bool>(false);
    (new SyncRunner(kAlice, fromPush, done))->work();
    return done;
  }
  void Answer(SsoCall& call, const std::string& hex) {
    call.closure->OnSuccess(bytesFromHex(hex));
    call.closure->Release();
  }
};

TEST_F(SyncTaskTest, RequestsCarryCookieFlagPushAndAutoReportAndTheEndIsNotAwaited) {
  auto done = Start();
  SsoCall call;
  ASSERT_TRUE(env_.TakeSso(kSync, &call));
  // 1: empty cookie, 2: flag 0, 4: not from a push, 5: auto report on.
  EXPECT_EQ(hexOf(call.body), hexNorm("0a00 1000 2000 2801"));
  // Result 0, cookie "c1", flag 2 (end), no peers.
  Answer(call, "0a020800 12026331 1802");
  ASSERT_TRUE(env_.TakeSso(kSync, &call));
  EXPECT_EQ(hexOf(call.body), hexNorm("0a026331 1002 2000 2801"));
  EXPECT_EQ(call.closure, nullptr) << "nobody waits for the end's answer";
  ASSERT_TRUE(PumpUntil([done] { return *done; }));
  EXPECT_EQ(manager().sync_cookie(), "c1");
  EXPECT_FALSE(SyncBusyFlag::IsBusy());
  EXPECT_EQ(env_.SsoCount(), 0u);
}

TEST_F(SyncTaskTest, AfterAPushTheRequestSaysSoAndWithoutAutoReportItSaysZero) {
  ctx().DisableAutoReport();
  manager().set_sync_cookie("old");
  auto done = Start(1);
  SsoCall call;
  ASSERT_TRUE(env_.TakeSso(kSync, &call));
  EXPECT_EQ(hexOf(call.body), hexNorm("0a036f6c64 1000 2001 2800"));
  call.closure->OnError(-3, "gone");
  call.closure->Release();
  ASSERT_TRUE(PumpUntil([done] { return *done; }));
  EXPECT_EQ(manager().sync_cookie(), "old") << "a sync without a good exchange keeps the cookie";
  EXPECT_FALSE(SyncBusyFlag::IsBusy());
}

TEST_F(SyncTaskTest, AnUnknownFlagEndsTheSyncWithoutAnEndRequest) {
  auto done = Start();
  SsoCall call;
  ASSERT_TRUE(env_.TakeSso(kSync, &call));
  Answer(call, "0a020800 12026331 1803");
  ASSERT_TRUE(PumpUntil([done] { return *done; }));
  EXPECT_EQ(env_.SsoCount(), 0u);
  EXPECT_EQ(Logged("msg sync flag error: sync_flag=3"), 1u);
  EXPECT_EQ(manager().sync_cookie(), "c1") << "what came is still applied";
}

TEST_F(SyncTaskTest, ASecondSyncAbortsAndASignOutReleasesTheRunningOne) {
  auto first = Start();
  SsoCall call;
  ASSERT_TRUE(env_.TakeSso(kSync, &call));
  EXPECT_TRUE(SyncBusyFlag::IsBusy());
  auto second = Start(1);
  ASSERT_TRUE(PumpUntil([second] { return *second; }));
  EXPECT_EQ(Logged("sync task in process, abort"), 1u);
  EXPECT_EQ(env_.SsoCount(), 0u);

  // Sign-out while the first waits: its reply is dropped, never delivered.
  call.closure->Release();
  Restart();
  EXPECT_FALSE(SyncBusyFlag::IsBusy());
  InitAndLoad(true);
  auto third = Start();
  ASSERT_TRUE(env_.TakeSso(kSync, &call)) << "the next sign-in syncs";
  Answer(call, "0a020800 12026332 1802");
  ASSERT_TRUE(env_.TakeSso(kSync, &call));
  ASSERT_TRUE(PumpUntil([third] { return *third; }));
  EXPECT_EQ(Logged("sync task in process, abort"), 1u);
  EXPECT_FALSE(*first);
}

}  // namespace
}  // namespace imcore::testing
