#include "imkit/imcore/src/msg_manager/LongPollingManager.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "imkit/imcore/src/GroupSeqTable.h"
#include "imkit/imcore/src/MsgManager.h"
#include "imkit/imcore/src/TimerQueue.h"
#include "imkit/imcore/src/UserImp.h"
#include "tests/imkit/imcore/src/TestEnv.h"
#include "tests/imkit/imcore/src/pbgen/WireBytes.h"

namespace imcore::testing {
namespace {

using improto_test::bytesFromHex;
using improto_test::hexOf;

// A flag set from another thread and waited for (bounded).
class Flag {
 public:
  void Set() {
    std::lock_guard<std::mutex> lock(mutex_);
    set_ = true;
    cv_.notify_all();
  }
  bool Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, kWaitLimit, [this] { return set_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool set_ = false;
};

class LongPollingTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    StartCore();
    SignIn("alice");
  }
  MsgManager& manager() { return *ctx().GetUserImp("alice")->GetMsgManager(); }

  // Waits until timers due now have fired and the "Task" queue has run
  // what they started.
  void Settle() {
    Flag fired;
    ASSERT_TRUE(ctx().GetUserImp("alice")->AddTimer(
        Timer("zz-probe-" + std::to_string(++probes_), 0, false, [&fired] { fired.Set(); })));
    ASSERT_TRUE(fired.Wait());
    Flag ran;
    ASSERT_TRUE(manager().PostTask([&ran] { ran.Set(); }));
    ASSERT_TRUE(ran.Wait());
  }
  // The SSO call number `index`.
  SsoCall Call(size_t index) {
    SsoCall call;
    EXPECT_TRUE(env_.WaitForSso(index, &call));
    return call;
  }
  static void Reply(SsoCall& call, const std::string& body) {
    call.closure->OnSuccess(body);
    call.closure->Release();
  }
  size_t Logged(const std::string& text) {
    EXPECT_TRUE(sink_->Flush());
    return sink_->CountContaining(text);
  }

  int probes_ = 0;
};

// Request: 1 cookie "k0", 2 echo 0, 3 wait 5.
const char* const kFirstRequest = "0a026b30" "1000" "1805";
// Reply: 3 cookie "k1", 4 wait 20, 5 echo 7.
const char* const kReplyWait20Echo7 = "1a026b31" "2014" "2807";
// Request: cookie "k1", echo 7, wait 20.
const char* const kSecondRequest = "0a026b31" "1007" "1814";
// Reply: 1 error record {1 code 5, 2 "busy"}.
const char* const kErrorReply = "0a08" "0805" "120462757379";

TEST_F(LongPollingTest, CookieWaitAndEchoTravelFromReplyToNextRequest) {
  manager().JoinLongPollingGroup("g1", "k0");
  SsoCall first = Call(0);
  EXPECT_EQ(first.command, "group_open_long_polling_svc.get_msg");
  EXPECT_EQ(hexOf(first.body), hexOf(bytesFromHex(kFirstRequest)));
  EXPECT_EQ(first.timeout, 5u);
  EXPECT_TRUE(manager().IsLongPollingGroup("g1"));

  Reply(first, bytesFromHex(kReplyWait20Echo7));
  SsoCall second = Call(1);
  EXPECT_EQ(hexOf(second.body), hexOf(bytesFromHex(kSecondRequest)));
  EXPECT_EQ(second.timeout, 20u);

  // A failed poll is repeated, byte for byte, after 5 seconds.
  Reply(second, bytesFromHex(kErrorReply));
  Settle();
  clock_->advanceSeconds(4);
  Settle();
  EXPECT_EQ(env_.SsoCount(), 2u);
  clock_->advanceSeconds(1);
  SsoCall third = Call(2);
  EXPECT_EQ(hexOf(third.body), hexOf(bytesFromHex(kSecondRequest)));
  EXPECT_EQ(third.timeout, 20u);
  EXPECT_EQ(Logged("long polling failed: code=5, msg=busy"), 1u);

  manager().JoinLongPollingGroup("g1", "other");
  EXPECT_EQ(Logged("long polling task already exist : group=g1"), 1u);
  manager().QuitLongPollingGroup("g1");
  Reply(third, bytesFromHex(kReplyWait20Echo7));
  Settle();
  EXPECT_EQ(env_.SsoCount(), 3u);
  EXPECT_EQ(Logged("Leave Long Polling: group=g1"), 1u);
}

TEST_F(LongPollingTest, AQuitDuringThePauseEndsTheLoopWithoutARequest) {
  manager().JoinLongPollingGroup("g1", "k0");
  SsoCall first = Call(0);
  Reply(first, bytesFromHex(kErrorReply));
  Settle();
  manager().QuitLongPollingGroup("g1");
  EXPECT_FALSE(manager().IsLongPollingGroup("g1"));
  clock_->advanceSeconds(5);
  Settle();
  EXPECT_EQ(env_.SsoCount(), 1u);
  EXPECT_EQ(Logged("Leave Long Polling: group=g1"), 1u);
}

TEST_F(LongPollingTest, AReplyAfterAQuitDeliversNothing) {
  manager().JoinLongPollingGroup("g2", "k0");
  SsoCall first = Call(0);
  manager().QuitLongPollingGroup("g2");
  // Reply: the cookie and one group message of group g2 with seq 9.
  corvane::im::im_service::long_polling_get_group_msg::RspBody rsp;
  rsp.set_bytes_cookie("k1");
  auto* msg = rsp.add_rpt_msg_msg();
  msg->mutable_msg_head()->mutable_content_head()->set_message_type(0x234);
  msg->mutable_msg_head()->mutable_content_head()->set_sub_type(0x6);
  msg->mutable_msg_head()->mutable_content_head()->set_group_sequence(9);
  msg->mutable_msg_head()->mutable_routine_head()->mutable_group_info()->set_group_id("g2");
  Reply(first, rsp.SerializeAsString());
  Settle();
  EXPECT_EQ(Logged("user already quit group|g2"), 1u);
  EXPECT_EQ(Logged("recv group msg push"), 0u);
  EXPECT_FALSE(GetGroupSeqCache(&manager())->Contains("g2"));
  EXPECT_EQ(env_.SsoCount(), 1u);
}

TEST_F(LongPollingTest, RepliedMessagesReachTheirEntryPoints) {
  manager().JoinLongPollingGroup("g3", "k0");
  SsoCall first = Call(0);
  corvane::im::im_service::long_polling_get_group_msg::RspBody rsp;
  rsp.set_bytes_cookie("k1");
  for (auto [type, subType] : {std::pair<uint32_t, uint32_t>{0x234, 0x6}, {0x234, 0x99}, {0x231, 0x6}}) {
    auto* msg = rsp.add_rpt_msg_msg();
    msg->mutable_msg_head()->mutable_content_head()->set_message_type(type);
    msg->mutable_msg_head()->mutable_content_head()->set_sub_type(subType);
    msg->mutable_msg_head()->mutable_content_head()->set_group_sequence(9);
    msg->mutable_msg_head()->mutable_routine_head()->mutable_group_info()->set_group_id("g3");
  }
  Reply(first, rsp.SerializeAsString());
  Call(1);
  EXPECT_EQ(Logged("recv group msg push|groupid: g3|seq: 9"), 1u);
  EXPECT_EQ(GetGroupSeqCache(&manager())->Get("g3"), (GroupSeqTable::SeqPair{9, 8}));
  EXPECT_EQ(Logged("unkonw group msg subtype! subtype: 153"), 1u);
  EXPECT_EQ(Logged("imcore unkown push! msg type :561"), 1u);
  manager().QuitLongPollingGroup("g3");
}

}  // namespace
}  // namespace imcore::testing
