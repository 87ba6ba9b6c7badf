#include <gtest/gtest.h>

#include "imkit/imcore/src/msg_sync_task/MsgRemoveTask.h"
#include "tests/imkit/imcore/src/TestEnv.h"

namespace imcore::testing {
namespace {

class MsgRemoveTaskTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    StartCore();
    SignIn("alice");
  }

  MsgRemoveTask* WithKeys(int count) {
    auto* task = new MsgRemoveTask("alice");
    for (int i = 0; i < count; ++i) {
      auto* key = task->req.add_rpt_msg_msg_key();
      key->set_uint64_from_tiny_id(1001);
      key->set_uint64_to_tiny_id(2002 + i);
      key->set_uint32_msg_seq(7);
      key->set_uint32_msg_random(9);
    }
    return task;
  }

  // The task logs on the "Task" queue after the reply: waits (bounded) for
  // the line.
  bool WaitForLine(const std::string& text) {
    return PollUntil([&] { return sink_->Flush() && sink_->CountContaining(text) > 0; });
  }
};

TEST_F(MsgRemoveTaskTest, SendsEveryKeyOnceAndLogsAFailedReply) {
  WithKeys(2)->work();
  SsoCall call;
  ASSERT_TRUE(env_.WaitForSso(0, &call));
  EXPECT_EQ(call.command, "im_open_msg.msg_remove");
  corvane::im::im_service::msg_remove::ReqBody sent;
  ASSERT_TRUE(sent.ParseFromString(call.body));
  ASSERT_EQ(sent.rpt_msg_msg_key_size(), 2);
  EXPECT_EQ(sent.rpt_msg_msg_key(1).uint64_to_tiny_id(), 2003u);
  call.closure->OnError(6012, "no network when send pkg");
  call.closure->Release();
  ASSERT_TRUE(WaitForLine("msg_remove rsp failed: code=6012 msg=no network when send pkg"));
  // Nothing is retried.
  EXPECT_EQ(env_.SsoCount(), 1u);
}

TEST_F(MsgRemoveTaskTest, AnUnparseableReplyIsLogged) {
  WithKeys(1)->work();
  SsoCall call;
  ASSERT_TRUE(env_.WaitForSso(0, &call));
  call.closure->OnSuccess(std::string("\x0f\xff\xff", 3));
  call.closure->Release();
  ASSERT_TRUE(WaitForLine("msg_remove rsp: ParseFromString failed"));
}

TEST_F(MsgRemoveTaskTest, NoKeysSendNothing) {
  WithKeys(0)->work();
  ASSERT_TRUE(sink_->Flush());
  WithKeys(1)->work();
  SsoCall call;
  ASSERT_TRUE(env_.WaitForSso(0, &call));
  // The first request the env saw is the one with a key.
  corvane::im::im_service::msg_remove::ReqBody sent;
  ASSERT_TRUE(sent.ParseFromString(call.body));
  EXPECT_EQ(sent.rpt_msg_msg_key_size(), 1);
  call.closure->OnSuccess("");
  call.closure->Release();
  ASSERT_TRUE(WaitForLine("cmd: im_open_msg.msg_remove|rsp: "));
  EXPECT_EQ(sink_->CountContaining("msg_remove rsp failed"), 0u);
  EXPECT_EQ(sink_->CountContaining("msg_remove rsp: ParseFromString failed"), 0u);
}

}  // namespace
}  // namespace imcore::testing
