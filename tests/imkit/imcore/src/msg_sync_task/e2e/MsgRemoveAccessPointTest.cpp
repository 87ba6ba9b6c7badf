// Removal requests and the offline queue of a one-to-one send, end to end
// against the loopback access point.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "imkit/imcore/src/SessionType.h"
#include "imkit/imcore/src/msg_sync_task/MsgRemoveTask.h"
#include "imkit/imcore/src/session/Session.h"
#include "imkit/imcore/src/session/SessionCache.h"
#include "imsvc_msg_common.pb.h"
#include "testnet/imserver/ImServer.h"
#include "tests/imkit/imcore/src/msg_manager/e2e/AccessPointEnv.h"
#include "tests/imkit/imcore/src/msg_send_task/SendTestSupport.h"

namespace imcore::testing {
namespace {


class RemoveAccessPointTest : public SendTest {
 protected:
  void SetUp() override {
    SendTest::SetUp();
    std::string error;
    ASSERT_TRUE(server_.start(testnet::ImServerOptions(), &error)) << error;
    server_.setSendTime(1000);
    ap_ = std::make_unique<AccessPointEnv>(env_, server_.tcpPort(), std::to_string(kSenderTinyId));
    ASSERT_TRUE(ap_->connected());
    StartUser(ap_.get(), true);
    Teach("bob", kBobTinyId);
  }
  void TearDown() override {
    if (user_) user_->transfer.JoinAll();
    user_.reset();
    ctx().resetForTesting();
    server_.stop();
    SendTest::TearDown();
  }

  testnet::ImServer server_;
  std::unique_ptr<AccessPointEnv> ap_;
};

TEST_F(RemoveAccessPointTest, TheServerReceivesEveryKeyOfTheRequest) {
  auto* task = new MsgRemoveTask(kSender);
  auto* key = task->req.add_rpt_msg_msg_key();
  key->set_uint64_from_tiny_id(kBobTinyId);
  key->set_uint64_to_tiny_id(kSenderTinyId);
  key->set_uint32_msg_seq(17);
  key->set_uint32_msg_random(4242);
  task->work();
  ASSERT_TRUE(server_.waitForRequest("im_open_msg.msg_remove", 0, std::chrono::seconds(20)));
  // The request is on record before its handler has filed the keys: wait
  // for those on the server's own thread too.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (server_.removedKeys().empty() && std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const auto keys = server_.removedKeys();
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].account, std::to_string(kSenderTinyId));
  EXPECT_EQ(keys[0].fromTinyId, kBobTinyId);
  EXPECT_EQ(keys[0].toTinyId, kSenderTinyId);
  EXPECT_EQ(keys[0].seq, 17u);
  EXPECT_EQ(keys[0].random, 4242u);
}

TEST_F(RemoveAccessPointTest, AOneToOneSendWaitsInTheReceiversQueueAndTheirHistory) {
  Msg msg = TextMsg("hello bob");
  RecordingSend callback;
  Session(manager().GetSessionMgr()->GetOrCreate(kC2CSession, "bob")).SendMsg(msg, Unowned<ISendMsg>(callback));
  ASSERT_TRUE(WaitFor(callback.outcome));
  ASSERT_TRUE(callback.outcome.succeeded);
  EXPECT_EQ(server_.offlineCount(kBobTinyId), 1u);
  const auto history = server_.c2cHistory(kBobTinyId, kSenderTinyId);
  ASSERT_EQ(history.size(), 1u);
  corvane::im::im_service::msg_common::Msg kept;
  ASSERT_TRUE(kept.ParseFromString(history[0]));
  EXPECT_EQ(kept.msg_head().content_head().server_time(), 1000u);
  EXPECT_EQ(kept.msg_head().routine_head().c2c_info().from_uin(), kSenderTinyId);
  EXPECT_EQ(kept.msg_head().routine_head().c2c_info().to_uin(), kBobTinyId);
}

}  // namespace
}  // namespace imcore::testing
