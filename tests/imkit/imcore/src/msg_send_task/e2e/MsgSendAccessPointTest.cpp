// Sending one-to-one and group messages, and batches, end to end against
// the loopback access point.
#include <gtest/gtest.h>

#include "imkit/imcore/src/GroupSeqTable.h"
#include "imkit/imcore/src/SessionType.h"
#include "imkit/imcore/src/msg/Elem.h"
#include "imkit/imcore/src/msg/MsgNode.h"
#include "imkit/imcore/src/session/Session.h"
#include "imkit/imcore/src/session/SessionCache.h"
#include "imkit/imcore/src/session/SessionNode.h"
#include "imsvc_msg_common.pb.h"
#include "testnet/imserver/ImServer.h"
#include "tests/imkit/imcore/src/msg_manager/e2e/AccessPointEnv.h"
#include "tests/imkit/imcore/src/msg_send_task/SendTestSupport.h"

namespace imcore::testing {
namespace {

constexpr const char* kC2CCmd = "im_open_msg.msg_send";
constexpr const char* kGroupCmd = "group_open_svc.group_msg_send";
constexpr uint32_t kReplyTime = 1000;

class SendAccessPointTest : public SendTest {
 protected:
  void SetUp() override {
    SendTest::SetUp();
    std::string error;
    ASSERT_TRUE(server_.start(testnet::ImServerOptions(), &error)) << error;
    server_.setSendTime(kReplyTime);
    ap_ = std::make_unique<AccessPointEnv>(env_, server_.tcpPort(), std::to_string(kSenderTinyId));
    ASSERT_TRUE(ap_->connected());
  }
  void TearDown() override {
    if (user_) user_->transfer.JoinAll();
    user_.reset();
    ctx().resetForTesting();
    server_.stop();
    SendTest::TearDown();
  }
  void Start(bool signedIn = true) {
    StartUser(ap_.get(), signedIn);
    Teach("bob", kBobTinyId);
  }
  Session Conversation(int type, const std::string& sid) {
    return Session(manager().GetSessionMgr()->GetOrCreate(type, sid));
  }
  static corvane::im::im_service::msg_common::Msg Decode(const testnet::SentMessage& sent) {
    corvane::im::im_service::msg_common::Msg msg;
    EXPECT_TRUE(msg.ParseFromString(sent.serverMsg));
    return msg;
  }

  testnet::ImServer server_;
  std::unique_ptr<AccessPointEnv> ap_;
};

TEST_F(SendAccessPointTest, AOneToOneSendCarriesItsHeadAndTakesTheReplyTime) {
  Start();
  Msg msg = TextMsg("hello bob");
  RecordingSend callback;
  Conversation(kC2CSession, "bob").SendMsg(msg, Unowned<ISendMsg>(callback));
  ASSERT_TRUE(WaitFor(callback.outcome));

  EXPECT_TRUE(callback.outcome.succeeded);
  EXPECT_EQ(callback.outcome.calls, 1);
  EXPECT_TRUE(callback.outcome.onMainThread);
  std::vector<testnet::SentMessage> sent = server_.sentMessages();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].command, kC2CCmd);
  EXPECT_EQ(sent[0].type, 561u);
  EXPECT_EQ(sent[0].subType, 6u);
  EXPECT_EQ(sent[0].seq, msg.seq() & 0xffff);
  EXPECT_EQ(sent[0].toTinyId, kBobTinyId);
  EXPECT_EQ(Decode(sent[0]).msg_head().extra_info().message_class(), 2u);

  EXPECT_EQ(msg.status(), 2);
  EXPECT_EQ(msg.GetMsgNode()->Snapshot().server_time(), static_cast<int64_t>(kReplyTime));
  std::vector<Msg> stored = Stored(kC2CSession, "bob");
  ASSERT_EQ(stored.size(), 1u) << "the row is rewritten in place";
  EXPECT_EQ(stored[0].status(), 2);
  EXPECT_EQ(stored[0].seq(), msg.seq());
  EXPECT_EQ(stored[0].GetMsgNode()->Snapshot().server_time(), static_cast<int64_t>(kReplyTime));
  EXPECT_TRUE(stored[0].is_self());
  EXPECT_EQ(stored[0].sender(), kSender);
}

TEST_F(SendAccessPointTest, TheRedPacketAndLikeClassesReachTheServer) {
  Start();
  RecordingSend redPacket;
  RecordingSend like;
  Conversation(kC2CSession, "bob").SendRedPacketMsg(TextMsg("red"), Unowned<ISendMsg>(redPacket));
  ASSERT_TRUE(WaitFor(redPacket.outcome));
  Conversation(kC2CSession, "bob").SendLikeMsg(TextMsg("like"), Unowned<ISendMsg>(like));
  ASSERT_TRUE(WaitFor(like.outcome));
  std::vector<testnet::SentMessage> sent = server_.sentMessages();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(Decode(sent[0]).msg_head().extra_info().message_class(), 1u);
  EXPECT_EQ(Decode(sent[1]).msg_head().extra_info().message_class(), 3u);
}

TEST_F(SendAccessPointTest, AGroupSendTakesTheReplySeqAndRaisesTheGroupSeqs) {
  Start();
  server_.setGroupSeq("g1", 4);
  Msg msg = TextMsg("hello group");
  RecordingSend callback;
  Conversation(kGroupSession, "g1").SendMsg(msg, Unowned<ISendMsg>(callback));
  ASSERT_TRUE(WaitFor(callback.outcome));

  EXPECT_TRUE(callback.outcome.succeeded);
  std::vector<testnet::SentMessage> sent = server_.sentMessages();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].command, kGroupCmd);
  EXPECT_EQ(sent[0].groupId, "g1");
  EXPECT_EQ(msg.seq(), 5u);
  EXPECT_EQ(msg.GetMsgNode()->Snapshot().server_time(), static_cast<int64_t>(kReplyTime));
  EXPECT_EQ(GetGroupSeqCache(&manager())->Get("g1"), GroupSeqTable::SeqPair(5, 5));
  EXPECT_EQ(Option("GCookie_Readed_g1"), "5");
  EXPECT_EQ(Option("GCookie_Latest_g1"), "5");
  std::vector<Msg> stored = Stored(kGroupSession, "g1");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].seq(), 5u);
}

TEST_F(SendAccessPointTest, HigherGroupSeqsStayAsTheyAre) {
  Start();
  GetGroupSeqCache(&manager())->GetOrAdd("g2", [](GroupSeqTable::SeqPair& pair) {
    pair = {9, 8};
  });
  server_.setGroupSeq("g2", 4);
  Msg msg = TextMsg("late");
  RecordingSend callback;
  Conversation(kGroupSession, "g2").SendMsg(msg, Unowned<ISendMsg>(callback));
  ASSERT_TRUE(WaitFor(callback.outcome));
  EXPECT_TRUE(callback.outcome.succeeded);
  EXPECT_EQ(msg.seq(), 5u);
  EXPECT_EQ(GetGroupSeqCache(&manager())->Get("g2"), GroupSeqTable::SeqPair(9, 8));
  EXPECT_EQ(Option("GCookie_Readed_g2"), "");
  EXPECT_EQ(Option("GCookie_Latest_g2"), "");
}

struct FailureCase {
  const char* name;
  bool signedIn;
  const char* receiver;
  int configure;  // 0 none, 1 reply error, 2 garbled reply, 3 upload refused
  int code;
  const char* text;
  bool reachesServer;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class SendFailureTest : public SendAccessPointTest,
                        public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SendFailureTest, FailsOnceWithItsErrorAndKeepsTheFailedMessage) {
  const FailureCase& c = GetParam();
  Start(c.signedIn);
  Msg msg = TextMsg("doomed");
  if (c.configure == 1) server_.setSendError(kC2CCmd, 1234, "server busy");
  if (c.configure == 2) server_.setSendGarbled(kC2CCmd, true);
  if (c.configure == 3) {
    user_->transfer.RefuseWith(-998, "init Transaction failed. file too big.");
    msg.GetMsgNode()->Write([&](pb::Msg& r) {
      pb::Msg_Elem* image = r.add_elems();
      image->set_type(kElemImage);
      image->set_path(dir_ + "/picture.jpg");
    });
  }
  RecordingSend callback;
  Conversation(kC2CSession, c.receiver).SendMsg(msg, Unowned<ISendMsg>(callback));
  ASSERT_TRUE(WaitFor(callback.outcome));
  DrainMain();

  EXPECT_EQ(callback.outcome.calls, 1);
  EXPECT_FALSE(callback.outcome.succeeded);
  EXPECT_EQ(callback.outcome.code, c.code);
  EXPECT_EQ(callback.outcome.text, c.text);
  EXPECT_EQ(msg.status(), 3);
  std::vector<Msg> stored = Stored(kC2CSession, c.receiver);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].status(), 3);
  EXPECT_EQ(server_.sentMessages().size(), c.reachesServer ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SendFailureTest,
    ::testing::Values(
        FailureCase{"UnconvertedReceiver", true, "nobody", 0, 6011, "to user invalid", false},
        FailureCase{"NotSignedIn", false, "bob", 0, 6004, "user not logged in", false},
        FailureCase{"ReplyCode", true, "bob", 1, 1234, "server busy", true},
        FailureCase{"GarbledReply", true, "bob", 2, 6001, "parse response failed", true},
        FailureCase{"UploadRefused", true, "bob", 3, -998 + 115000,
                    "init Transaction failed. file too big.", false}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST_F(SendAccessPointTest, AnOnlineSendWithValueZeroIsStoredOnlyWhenItFails) {
  Start();
  RecordingSend sent;
  Conversation(kC2CSession, "bob").SendOnlineMsg(TextMsg("typing"), Unowned<ISendMsg>(sent), 0);
  ASSERT_TRUE(WaitFor(sent.outcome));
  EXPECT_TRUE(sent.outcome.succeeded);
  EXPECT_TRUE(Stored(kC2CSession, "bob").empty());

  server_.setSendError(kC2CCmd, 20003, "refused");
  RecordingSend failed;
  Msg msg = TextMsg("typing again");
  Conversation(kC2CSession, "bob").SendOnlineMsg(msg, Unowned<ISendMsg>(failed), 0);
  ASSERT_TRUE(WaitFor(failed.outcome));
  EXPECT_EQ(failed.outcome.code, 20003);
  std::vector<Msg> stored = Stored(kC2CSession, "bob");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].seq(), msg.seq());
  EXPECT_EQ(stored[0].status(), 3);
}

TEST_F(SendAccessPointTest, AnEmptyConversationFailsAtOnceOnTheCallingThread) {
  Start();
  RecordingSend callback;
  Session().SendMsg(TextMsg("nowhere"), Unowned<ISendMsg>(callback));
  EXPECT_EQ(callback.outcome.calls, 1);
  EXPECT_EQ(callback.outcome.code, 6004);
  EXPECT_EQ(callback.outcome.text, "invalid conversation");
}

// The send task shares its callback: when the user goes while the reply is
// still on its way, the abandoned task takes the callback with it instead
// of leaving it behind unanswered.
TEST_F(SendAccessPointTest, ASendInFlightWhenTheUserGoesReleasesItsCallback) {
  Start();
  testnet::Fault late;
  late.kind = testnet::FaultKind::DelayReply;
  late.command = kC2CCmd;
  late.delay = std::chrono::milliseconds(300);
  server_.addFault(late);
  auto callback = std::make_shared<RecordingSend>();
  std::weak_ptr<RecordingSend> watch = callback;
  Conversation(kC2CSession, "bob").SendMsg(TextMsg("late"), callback);
  callback.reset();
  ASSERT_TRUE(PollUntil([this] {
    for (const testnet::SsoRequestRecord& r : server_.requests()) {
      if (r.command == kC2CCmd) return true;
    }
    return false;
  }));
  EXPECT_FALSE(watch.expired()) << "the task in flight holds its callback";

  user_->transfer.JoinAll();
  user_.reset();
  ctx().resetForTesting();
  EXPECT_TRUE(PollUntil([&] { return watch.expired(); }));
}

TEST_F(SendAccessPointTest, APictureUploadedLaterIsSentWithItsAddresses) {
  Start();
  Msg msg = TextMsg("look");
  msg.GetMsgNode()->Write([&](pb::Msg& r) {
    pb::Msg_Elem* image = r.add_elems();
    image->set_type(kElemImage);
    image->set_path(dir_ + "/picture.jpg");
  });
  RecordingSend callback;
  Conversation(kC2CSession, "bob").SendMsg(msg, Unowned<ISendMsg>(callback));
  ASSERT_TRUE(user_->transfer.WaitForSubmissions(1));
  EXPECT_TRUE(server_.sentMessages().empty()) << "nothing goes before the upload";

  openbdh::DownloadInfo info;
  info.file_id = "pic-id";
  openbdh::DownloadEntry full;
  full.type = 1;
  full.url = "http://pic/full";
  full.size = 4096;
  full.width = 3000;
  full.height = 4000;
  info.entries = {full};
  user_->transfer.Succeed(0, info);
  ASSERT_TRUE(WaitFor(callback.outcome));
  EXPECT_TRUE(callback.outcome.succeeded);
  ASSERT_EQ(server_.sentMessages().size(), 1u);
  std::vector<Msg> stored = Stored(kC2CSession, "bob");
  ASSERT_EQ(stored.size(), 1u);
  const pb::Msg_ImageElem kept = stored[0].GetMsgNode()->Snapshot().elems(1).image();
  EXPECT_EQ(kept.uuid(), "pic-id");
  EXPECT_EQ(kept.source_url(), "http://pic/full");
  EXPECT_EQ(kept.thumb_height(), 264);
  EXPECT_EQ(kept.thumb_width(), 198);
  EXPECT_EQ(kept.task_id(), user_->transfer.submissions()[0].taskId);
}

TEST_F(SendAccessPointTest, TheFirstFailedUploadDecidesTheError) {
  Start();
  Msg msg = Msg::CreateMsg();
  msg.GetMsgNode()->Write([&](pb::Msg& r) {
    pb::Msg_Elem* image = r.add_elems();
    image->set_type(kElemImage);
    image->set_path(dir_ + "/picture.jpg");
  });
  msg.GetMsgNode()->Write([&](pb::Msg& r) {
    pb::Msg_Elem* file = r.add_elems();
    file->set_type(kElemFile);
    file->set_path("file bytes");
  });
  RecordingSend callback;
  Conversation(kC2CSession, "bob").SendMsg(msg, Unowned<ISendMsg>(callback));
  ASSERT_TRUE(user_->transfer.WaitForSubmissions(2));
  openbdh::DownloadInfo info;
  info.file_id = "file-id";
  user_->transfer.Succeed(1, info);
  user_->transfer.Fail(0, -997, "task is canceled");
  ASSERT_TRUE(WaitFor(callback.outcome));
  EXPECT_EQ(callback.outcome.calls, 1);
  EXPECT_EQ(callback.outcome.code, -997 + 115000);
  EXPECT_EQ(callback.outcome.text, "task is canceled");
  EXPECT_TRUE(server_.sentMessages().empty());
  EXPECT_EQ(msg.status(), 3);
}

std::vector<std::string> Receivers(size_t count) {
  std::vector<std::string> receivers;
  for (size_t i = 0; i < count; ++i) receivers.push_back("peer" + std::to_string(i));
  return receivers;
}

TEST_F(SendAccessPointTest, ABatchOfThirtyOneSendsNothing) {
  Start();
  RecordingBatch callback;
  user_->SendMsgToMultiUsers(Receivers(31), TextMsg("too many"), &callback);
  ASSERT_TRUE(WaitFor(callback.outcome));
  EXPECT_EQ(callback.outcome.calls, 1);
  EXPECT_EQ(callback.outcome.code, 6017);
  EXPECT_EQ(callback.outcome.text, "send msg to too many users");
  EXPECT_FALSE(callback.outcome.detail.has_value());
  EXPECT_TRUE(server_.sentMessages().empty());
}

TEST_F(SendAccessPointTest, ABatchOfThirtyReachesEveryReceiverWithItsOwnMessage) {
  Start();
  std::vector<std::string> receivers = Receivers(30);
  for (size_t i = 0; i < receivers.size(); ++i) Teach(receivers[i], 3000 + i);
  Msg msg = TextMsg("to all");
  RecordingBatch callback;
  user_->SendMsgToMultiUsers(receivers, msg, &callback);
  ASSERT_TRUE(WaitFor(callback.outcome));
  EXPECT_TRUE(callback.outcome.succeeded);
  EXPECT_EQ(callback.outcome.calls, 1);
  std::vector<testnet::SentMessage> sent = server_.sentMessages();
  ASSERT_EQ(sent.size(), 30u);
  for (size_t i = 0; i < receivers.size(); ++i) {
    EXPECT_EQ(sent[i].toTinyId, 3000 + i);
    std::vector<Msg> stored = Stored(kC2CSession, receivers[i]);
    ASSERT_EQ(stored.size(), 1u) << receivers[i];
    EXPECT_EQ(stored[0].status(), 2);
    ASSERT_EQ(stored[0].elem_count(), 1);
    EXPECT_EQ(stored[0].GetElem(0).text, "to all");
    std::vector<Msg> cached =
        manager().GetSessionMgr()->Find(kC2CSession, receivers[i])->GetMsgs(10, Msg());
    ASSERT_EQ(cached.size(), 1u);
    EXPECT_EQ(cached[0].GetSession().sid(), receivers[i]);
  }
  EXPECT_EQ(msg.GetSession().sid(), receivers.back()) << "the caller's message serves the last";
}

TEST_F(SendAccessPointTest, AnEmptyBatchSucceeds) {
  Start();
  RecordingBatch callback;
  user_->SendMsgToMultiUsers({}, TextMsg("nobody"), &callback);
  ASSERT_TRUE(WaitFor(callback.outcome));
  EXPECT_TRUE(callback.outcome.succeeded);
  EXPECT_EQ(callback.outcome.calls, 1);
}

TEST_F(SendAccessPointTest, ABatchReportsEachFailedReceiverInOrder) {
  Start();
  RecordingBatch callback;
  user_->SendMsgToMultiUsers({"ghost1", "bob", "ghost2"}, TextMsg("mixed"), &callback);
  ASSERT_TRUE(WaitFor(callback.outcome));
  EXPECT_EQ(callback.outcome.calls, 1);
  EXPECT_EQ(callback.outcome.code, 6003);
  EXPECT_EQ(callback.outcome.text, "Check detail error info");
  ASSERT_TRUE(callback.outcome.detail.has_value());
  const BatchOprDetailInfo& detail = *callback.outcome.detail;
  EXPECT_EQ(detail.succ_cnt, 1u);
  EXPECT_EQ(detail.fail_cnt, 2u);
  ASSERT_EQ(detail.err_infos.size(), 2u);
  EXPECT_EQ(detail.err_infos[0].identifier, "ghost1");
  EXPECT_EQ(detail.err_infos[0].code, 6011);
  EXPECT_EQ(detail.err_infos[0].err, "to user invalid");
  EXPECT_EQ(detail.err_infos[1].identifier, "ghost2");
  EXPECT_EQ(server_.sentMessages().size(), 1u);
  ASSERT_EQ(Stored(kC2CSession, "ghost1").size(), 1u);
  EXPECT_EQ(Stored(kC2CSession, "ghost1")[0].status(), 3);
  EXPECT_EQ(Stored(kC2CSession, "bob")[0].status(), 2);
}

}  // namespace
}  // namespace imcore::testing
