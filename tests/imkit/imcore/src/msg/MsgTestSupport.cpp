/*
 * Builds the world the message tests run in: a started core, one signed-in spy user, and records
 * and server messages made from plain values. SetUp has to succeed first, because conversations
 * are created through that user's manager. The remaining helpers only assemble data or read the
 * log.
 */
#include "tests/imkit/imcore/src/msg/MsgTestSupport.h"

#include "imkit/imcore/src/IMCoreConfig.h"

namespace imcore::testing {

void MsgCoreTest::SetUp() {
  CoreTest::SetUp();
  StartCore();
  IMCoreConfig config;
  config.platform = 3;
  config.transport_app_id = kTransportAppId;
  ctx().SetConfig(config);
  user_ = std::make_shared<SpyUser>(kMe);
  user_->GetSelfUser()->identifier = kMe;
  user_->GetSelfUser()->tinyid = kMyTinyId;
  user_->set_sdk_app_id(kSdkAppId);
  ctx().addUserForTesting(user_);
  // The ready call wakes the main loop that PumpUntil waits on.
  ASSERT_TRUE(user_->manager.Init(
      true, [] { IMCoreCtx::GetInstance().RunOnMainThread([] {}); }, nullptr));
  // A true result from Init does not yet mean ready, so no test body runs before IsInit says so.
  ASSERT_TRUE(PumpUntil([this] { return user_->manager.IsInit(); }));
}

void MsgCoreTest::TearDown() {
  // The fixture lets go of its user before the base class takes the core down.
  user_.reset();
  CoreTest::TearDown();
}

std::shared_ptr<SessionNode> MsgCoreTest::Conversation(int type, const std::string& sid) {
  return user_->manager.GetSessionMgr()->GetOrCreate(type, sid);
}

Msg MsgCoreTest::MessageIn(const std::shared_ptr<SessionNode>& session, uint64_t seq,
                           uint64_t rand, int64_t clientTime, int64_t serverTime, bool isSelf) {
  pb::Msg record;
  // Status 2 is what the cache tests treat as sent; a test that needs another status writes it
  // through the node afterwards.
  record.set_status(2);
  record.set_seq(seq);
  record.set_rand(rand);
  record.set_client_time(clientTime);
  record.set_server_time(serverTime);
  record.set_is_self(isSelf);
  return Msg(std::make_shared<MsgNode>(record, session));
}

size_t MsgCoreTest::Logged(const std::string& text) {
  // Counting without the flush could miss lines that are still on their way to the sink.
  EXPECT_TRUE(sink_->Flush());
  return sink_->CountContaining(text);
}

MsgBuilder::UserMap Users(std::initializer_list<std::pair<uint64_t, std::string>> pairs) {
  MsgBuilder::UserMap users;
  for (const auto& [tinyId, identifier] : pairs) {
    ZELUser user;
    user.identifier = identifier;
    user.tinyid = tinyId;
    user.tinyid_str = std::to_string(tinyId);
    // If a tiny id is given twice, the last pair wins.
    users[tinyId] = user;
  }
  return users;
}

ServerMsg ServerMessage(uint32_t type, uint32_t subType, const std::string& content) {
  ServerMsg msg;
  msg.mutable_msg_head()->mutable_content_head()->set_message_type(type);
  msg.mutable_msg_head()->mutable_content_head()->set_sub_type(subType);
  // Empty content leaves the body unset, since the mutable call alone would already mark it as
  // present.
  if (!content.empty()) msg.mutable_msg_body()->set_bytes_msg_content(content);
  return msg;
}

}  // namespace imcore::testing
