#include <gtest/gtest.h>

#include <mutex>

#include "TestEnv.h"
#include "imkit/imcore/src/MsgManager.h"
#include "imkit/imcore/src/StringFormat.h"
#include "imkit/imcore/src/UserImp.h"
#include "svccmd_im_push_msg_push.pb.h"

namespace imcore::testing {
namespace {

namespace push = corvane::im::im_service::msg_push;

// Records which push operations the dispatch chose, in order.
class RecordingMsgManager final : public MsgManager {
 public:
  explicit RecordingMsgManager(const std::string& identifier) : MsgManager(identifier) {}
  void OnPushSelfSyncNotify(const ServerMsg& msg) override { Note("SelfSync", msg); }
  void OnPushNotify(const ServerMsg& msg) override { Note("Notify", msg); }
  void OnPushC2CNotify(const ServerMsg& msg) override { Note("C2CNotify", msg); }
  void OnPushOnlineMsg(const ServerMsg& msg) override { Note("Online", msg); }
  void OnPushC2CMsgSync(const ServerMsg& msg) override { Note("C2CSync", msg); }
  std::vector<std::string> calls;
  uint32_t lastRandom = 0;

 private:
  void Note(const char* what, const ServerMsg& msg) {
    calls.push_back(what);
    lastRandom = msg.msg_head().content_head().random();
  }
};

std::string PushBody(uint32_t type, uint32_t subType, bool noAck) {
  push::ReqBody request;
  auto* head = request.mutable_msg_msg()->mutable_msg_head()->mutable_content_head();
  head->set_message_type(type);
  head->set_sub_type(subType);
  head->set_random(4242);
  request.set_bytes_ack_cookie("ck");
  if (noAck) request.set_uint32_no_ack(1);
  return request.SerializeAsString();
}

class ManualPushTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    StartCore();
    SignIn("alice");
    user_ = ctx().GetUserImp("alice");
    auto manager = std::make_unique<RecordingMsgManager>("alice");
    manager_ = manager.get();
    user_->SetMsgManagerForTesting(std::move(manager));
  }
  void TearDown() override {
    user_.reset();
    CoreTest::TearDown();
  }
  std::shared_ptr<UserImp> user_;
  RecordingMsgManager* manager_ = nullptr;
};

TEST_F(ManualPushTest, DispatchesByTypeAndSubType) {
  struct Case {
    uint32_t type;
    uint32_t subType;
    std::vector<std::string> calls;
    bool result;
    const char* line;
  };
  const std::vector<Case> cases = {
      {565, 0, {"SelfSync"}, false, "recv online push 0x235"},
      {564, 6, {"Notify"}, false, "msgtype: 564 subtype: 6"},
      {564, 20, {"Notify", "Online"}, false, "msgtype: 564 subtype: 20"},
      {564, 23, {"C2CNotify"}, false, "msgtype: 564 subtype: 23"},
      {564, 56, {"Online"}, false, "msgtype: 564 subtype: 56"},
      {564, 7, {}, false, "unkonw group msg subtype! subtype: 7"},
      {561, 9, {"C2CSync"}, false, "msgtype: 561 subtype: 9"},
      {734, 0, {}, true, "imcore unkown push! msg type :734"},
  };
  size_t acks = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    manager_->calls.clear();
    EXPECT_EQ(user_->ManualPush(PushBody(c.type, c.subType, false)), c.result);
    EXPECT_EQ(manager_->calls, c.calls);
    if (!c.calls.empty()) {
      EXPECT_EQ(manager_->lastRandom, 4242u);
    }
    // Every decodable push is acknowledged, whether handled or not.
    SsoCall ack;
    ASSERT_TRUE(env_.WaitForSso(acks++, &ack));
    EXPECT_EQ(ack.command, "im_open_push.msg_push");
    EXPECT_EQ(ack.closure, nullptr);
    EXPECT_EQ(ack.timeout, 0u);
    EXPECT_EQ(BytesToHexString(ack.body), "1202636b");
    ASSERT_TRUE(sink_->Flush());
    EXPECT_GE(sink_->CountContaining(c.line), 1u);
  }
}

TEST_F(ManualPushTest, FieldFourOneSuppressesTheAcknowledgement) {
  EXPECT_FALSE(user_->ManualPush(PushBody(565, 0, true)));
  EXPECT_EQ(manager_->calls, (std::vector<std::string>{"SelfSync"}));
  EXPECT_EQ(env_.SsoCount(), 0u);
}

TEST_F(ManualPushTest, AnEmptyBodyIsAcknowledgedWithAnEmptyCookieAndNotHandled) {
  EXPECT_TRUE(user_->ManualPush(""));
  SsoCall ack;
  ASSERT_TRUE(env_.WaitForSso(0, &ack));
  // Field 2 present and empty.
  EXPECT_EQ(BytesToHexString(ack.body), "1200");
  EXPECT_TRUE(manager_->calls.empty());
}

TEST_F(ManualPushTest, AnUndecodablePushIsLoggedAndNotAcknowledged) {
  EXPECT_FALSE(user_->ManualPush(std::string("\x0a\x09\x01", 3)));
  EXPECT_EQ(env_.SsoCount(), 0u);
  ASSERT_TRUE(sink_->Flush());
  EXPECT_EQ(sink_->CountContaining("Parse pushreq failed! buf:0a0901"), 1u);
}

TEST_F(ManualPushTest, ThePlaceholderNeitherAcknowledgesNorHandles) {
  EXPECT_TRUE(ctx().GetUserImp("nobody")->ManualPush(PushBody(565, 0, false)));
  EXPECT_EQ(env_.SsoCount(), 0u);
  EXPECT_TRUE(manager_->calls.empty());
  ASSERT_TRUE(sink_->Flush());
  EXPECT_EQ(sink_->CountContaining("[ManualPush][IMCore]ERR_SDK_NOT_LOGGED_IN"), 1u);
}

}  // namespace
}  // namespace imcore::testing
