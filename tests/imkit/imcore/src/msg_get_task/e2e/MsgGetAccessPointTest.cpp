// Page reads with group and one-to-one history, end to end against the
// loopback access point.
#include <gtest/gtest.h>

#include "c2c_ramble_if.pb.h"
#include "imkit/imcore/src/GroupSeqTable.h"
#include "imkit/imcore/src/MsgStore.h"
#include "imkit/imcore/src/SessionType.h"
#include "imkit/imcore/src/msg/MsgNode.h"
#include "imkit/imcore/src/msg_get_task/MsgGetTask.h"
#include "imkit/imcore/src/pbgen/SsoFraming.h"
#include "imkit/imcore/src/session/SessionCache.h"
#include "imkit/imcore/src/session/SessionNode.h"
#include "svccmd_group_open_svc_group_msg_get.pb.h"
#include "svccmd_im_msg_general.pb.h"
#include "testnet/imserver/ImServer.h"
#include "testnet/imserver/ServerMessages.h"
#include "tests/imkit/imcore/src/msg_get_task/GetTestSupport.h"
#include "tests/imkit/imcore/src/msg_manager/e2e/AccessPointManagerTest.h"

namespace imcore::testing {
namespace {

constexpr const char* kGroupGet = "group_open_svc.group_msg_get";
constexpr const char* kRamble = "im_open_msg.c2cramble";

std::string GroupServerMsg(uint32_t seq) {
  testnet::ServerMessageFields fields;
  fields.type = 0x234;
  fields.subType = 6;
  fields.groupId = "g1";
  fields.groupSeq = seq;
  fields.seq = seq;
  fields.random = 5000 + seq;
  fields.time = 10000 + seq;
  fields.fromTinyId = kBobTinyId;
  fields.text = "group " + std::to_string(seq);
  return testnet::buildServerMessage(fields);
}

// A message of the pair alice/bob: seq n, time 20000 + n, rand 7000 + n.
std::string C2CServerMsg(uint32_t n, uint32_t subType = 6) {
  testnet::ServerMessageFields fields;
  fields.type = 0x231;
  fields.subType = subType;
  fields.seq = n;
  fields.random = 7000 + n;
  fields.time = 20000 + n;
  fields.fromTinyId = kBobTinyId;
  fields.toTinyId = kAliceTinyId;
  fields.text = "c2c " + std::to_string(n);
  return testnet::buildServerMessage(fields);
}

pb::Msg C2CRecord(uint32_t n) { return Record(n, 7000 + n, 20000 + n); }

class GetAccessPointTest : public AccessPointManagerTest {
 protected:
  void SetUp() override {
    AccessPointManagerTest::SetUp();
    server_.addAccount({"884", 1400000001, "bob", kBobTinyId});
    InitAndLoad();
  }

  std::shared_ptr<SessionNode> Conversation(int type, const std::string& sid) {
    return manager().GetSessionMgr()->GetOrCreate(type, sid);
  }
  // Messages the user already has: cached and stored.
  void Have(int type, const std::string& sid, std::vector<pb::Msg> records) {
    manager().ProcSyncMsgsResult(Result(type, sid, std::move(records)), true);
    DrainIO();
  }
  Msg AnchorIn(int type, const std::string& sid, const pb::Msg& record) {
    return Msg(std::make_shared<MsgNode>(record, Conversation(type, sid)));
  }
  // Runs one page read to its answer.
  void Get(RecordingGet& callback, int type, const std::string& sid, uint64_t count,
           const Msg& last, bool localOnly = false) {
    auto* task = new MsgGetTask(kAlice);
    task->session = Conversation(type, sid);
    task->count = count;
    task->last_msg = last;
    task->local_only = localOnly;
    task->callback = &callback;
    task->work();
    ASSERT_TRUE(PumpUntil([&callback] { return callback.calls > 0; }));
    DrainIO();
    DrainMain();
  }
  size_t Requests(const std::string& command) {
    size_t n = 0;
    for (const auto& request : server_.requests()) n += request.command == command ? 1 : 0;
    return n;
  }
  corvane::im::im_service::group_msg_get::ReqBody GroupGetRequest(size_t index) {
    corvane::im::im_service::group_msg_get::ReqBody body;
    size_t seen = 0;
    for (const auto& request : server_.requests()) {
      if (request.command != kGroupGet) continue;
      if (seen++ == index) {
        EXPECT_TRUE(imcore::parseFramedSsoMessage(request.body, body));
      }
    }
    return body;
  }
  corvane::im::oidb::c2c::GetRequest RambleRequest(size_t index) {
    corvane::im::oidb::c2c::GetRequest get;
    size_t seen = 0;
    for (const auto& request : server_.requests()) {
      if (request.command != kRamble || seen++ != index) continue;
      corvane::im::im_service::general::ReqBody envelope;
      EXPECT_TRUE(imcore::parseFramedSsoMessage(request.body, envelope));
      const std::string& payload = envelope.msg_msg().msg_body().bytes_msg_content();
      EXPECT_GE(payload.size(), 8u);
      const uint32_t headerSize = (static_cast<uint8_t>(payload[0]) << 24) |
                                  (static_cast<uint8_t>(payload[1]) << 16) |
                                  (static_cast<uint8_t>(payload[2]) << 8) |
                                  static_cast<uint8_t>(payload[3]);
      EXPECT_TRUE(get.ParseFromString(payload.substr(8 + headerSize)));
    }
    return get;
  }
  std::vector<Msg> Stored(int type, const std::string& sid) {
    std::vector<Msg> msgs;
    manager().GetMsgStore()->ReadMsgs(Conversation(type, sid), 100, msgs, nullptr, true);
    return msgs;
  }
  // Runs the one-to-one history fetch on its own.
  RambleOutcome Ramble(uint64_t count, const Msg& last) {
    std::shared_ptr<RambleOutcome> out = StartRamble(kAlice, count, last);
    EXPECT_TRUE(PumpUntil([out] { return out->done; }));
    return *out;
  }
};

TEST_F(GetAccessPointTest, AGroupHoleIsFetchedFromItsSeqAndMergedInGroupOrder) {
  for (uint32_t seq = 60; seq <= 110; ++seq) server_.storeGroupMessage("g1", seq, GroupServerMsg(seq));
  GetGroupSeqCache(&manager())->GetOrAdd("g1", [](GroupSeqTable::SeqPair& p) { p = {110, 110}; });
  Have(kGroupSession, "g1", {Record(100, 5100, 10100), Record(99, 5099, 10099), Record(97, 5097, 10097)});
  RecordingGet callback;
  Get(callback, kGroupSession, "g1", 20, AnchorIn(kGroupSession, "g1", Record(101, 5101, 10101)));
  ASSERT_TRUE(callback.succeeded);
  EXPECT_TRUE(callback.onMainThread);
  ASSERT_EQ(Requests(kGroupGet), 1u);
  const auto request = GroupGetRequest(0);
  EXPECT_EQ(request.bytes_group_id(), "g1");
  EXPECT_TRUE(request.has_uint64_begin_seq());
  EXPECT_EQ(request.uint64_begin_seq(), 98u);
  EXPECT_EQ(request.uint64_count(), 20u);
  EXPECT_EQ(PageSeqs(callback.page), SeqRange(100, 81));
  // The fetched messages are kept like any other.
  EXPECT_EQ(PageSeqs(Stored(kGroupSession, "g1")), SeqRange(100, 79));
}

TEST_F(GetAccessPointTest, AFullGroupPageFetchesNothing) {
  for (uint32_t seq = 60; seq <= 110; ++seq) server_.storeGroupMessage("g1", seq, GroupServerMsg(seq));
  GetGroupSeqCache(&manager())->GetOrAdd("g1", [](GroupSeqTable::SeqPair& p) { p = {110, 110}; });
  std::vector<pb::Msg> local;
  for (uint32_t seq = 100; seq >= 81; --seq) local.push_back(Record(seq, 5000 + seq, 10000 + seq));
  Have(kGroupSession, "g1", local);
  RecordingGet callback;
  Get(callback, kGroupSession, "g1", 20, AnchorIn(kGroupSession, "g1", Record(101, 5101, 10101)));
  ASSERT_TRUE(callback.succeeded);
  EXPECT_EQ(PageSeqs(callback.page), SeqRange(100, 81));
  EXPECT_EQ(Requests(kGroupGet), 0u);
}

TEST_F(GetAccessPointTest, AShortPageThatReachesSeqOneOrLiesAboveTheCheckFetchesNothing) {
  for (uint32_t seq = 1; seq <= 110; ++seq) server_.storeGroupMessage("g1", seq, GroupServerMsg(seq));
  GetGroupSeqCache(&manager())->GetOrAdd("g1", [](GroupSeqTable::SeqPair& p) { p = {100, 100}; });
  Have(kGroupSession, "g1", {Record(3, 5003, 10003), Record(2, 5002, 10002), Record(1, 5001, 10001)});
  RecordingGet oldest;
  Get(oldest, kGroupSession, "g1", 20, AnchorIn(kGroupSession, "g1", Record(4, 5004, 10004)));
  EXPECT_EQ(PageSeqs(oldest.page), (std::vector<uint64_t>{3, 2, 1}));

  // Newest page without anchor: 105 lies above the latest seq and is
  // skipped by the check, 100 .. 82 follow it without a hole.
  std::vector<pb::Msg> newest{Record(105, 5105, 10105)};
  for (uint32_t seq = 100; seq >= 82; --seq) newest.push_back(Record(seq, 5000 + seq, 10000 + seq));
  Have(kGroupSession, "g1", newest);
  RecordingGet top;
  Get(top, kGroupSession, "g1", 20, Msg());
  ASSERT_EQ(top.page.size(), 20u);
  EXPECT_EQ(top.page[0].seq(), 105u);
  EXPECT_EQ(top.page[1].seq(), 100u);
  EXPECT_EQ(Requests(kGroupGet), 0u);
}

TEST_F(GetAccessPointTest, WithCountOneOnlyAMarkedAnchorFetches) {
  for (uint32_t n = 1; n <= 40; ++n) server_.storeC2CMessage(kAliceTinyId, kBobTinyId, C2CServerMsg(n));
  pb::Msg marked = C2CRecord(30);
  marked.set_flag(1);
  Have(kC2CSession, "bob", {marked});
  RecordingGet page;
  Get(page, kC2CSession, "bob", 1, Msg());
  EXPECT_EQ(PageSeqs(page.page), (std::vector<uint64_t>{30}));
  EXPECT_EQ(Requests(kRamble), 0u) << "a marked page message is not looked at";
  RecordingGet anchored;
  Get(anchored, kC2CSession, "bob", 1, AnchorIn(kC2CSession, "bob", marked));
  EXPECT_EQ(PageSeqs(anchored.page), (std::vector<uint64_t>{29}));
  EXPECT_EQ(Requests(kRamble), 1u);
}

TEST_F(GetAccessPointTest, AnUnknownGroupFetchesItsNewestAndLearnsItsLatestSeq) {
  for (uint32_t seq = 1; seq <= 30; ++seq) server_.storeGroupMessage("g1", seq, GroupServerMsg(seq));
  RecordingGet callback;
  Get(callback, kGroupSession, "g1", 20, Msg());
  ASSERT_TRUE(callback.succeeded);
  ASSERT_EQ(Requests(kGroupGet), 1u);
  const auto request = GroupGetRequest(0);
  EXPECT_FALSE(request.has_uint64_begin_seq());
  EXPECT_EQ(request.uint64_count(), 20u);
  EXPECT_EQ(PageSeqs(callback.page), SeqRange(30, 11));
  EXPECT_EQ(GetGroupSeqCache(&manager())->Get("g1").first, 30u);
  EXPECT_EQ(callback.page[0].GetElem(0).text, "group 30");
  EXPECT_EQ(callback.page[0].sender(), "bob");
}

TEST_F(GetAccessPointTest, AFailedGroupFetchStillAnswersTheLocalPage) {
  server_.setGroupHistoryError(10004, "no history");
  GetGroupSeqCache(&manager())->GetOrAdd("g1", [](GroupSeqTable::SeqPair& p) { p = {110, 110}; });
  Have(kGroupSession, "g1", {Record(100, 5100, 10100), Record(97, 5097, 10097)});
  RecordingGet callback;
  Get(callback, kGroupSession, "g1", 20, AnchorIn(kGroupSession, "g1", Record(101, 5101, 10101)));
  EXPECT_TRUE(callback.succeeded);
  EXPECT_EQ(callback.calls, 1);
  EXPECT_EQ(PageSeqs(callback.page), (std::vector<uint64_t>{100, 97}));
  EXPECT_EQ(Requests(kGroupGet), 1u);
}

TEST_F(GetAccessPointTest, ALocalOnlyReadNeverFetches) {
  for (uint32_t seq = 60; seq <= 110; ++seq) server_.storeGroupMessage("g1", seq, GroupServerMsg(seq));
  Have(kGroupSession, "g1", {Record(100, 5100, 10100), Record(97, 5097, 10097)});
  pb::Msg marked = C2CRecord(5);
  marked.set_flag(1);
  Have(kC2CSession, "bob", {marked});
  RecordingGet group;
  Get(group, kGroupSession, "g1", 20, Msg(), true);
  RecordingGet unknownGroup;
  Get(unknownGroup, kGroupSession, "g2", 20, Msg(), true);
  RecordingGet c2c;
  Get(c2c, kC2CSession, "bob", 20, AnchorIn(kC2CSession, "bob", marked), true);
  EXPECT_EQ(PageSeqs(group.page), (std::vector<uint64_t>{100, 97}));
  EXPECT_TRUE(unknownGroup.succeeded);
  EXPECT_TRUE(c2c.succeeded);
  EXPECT_EQ(Requests(kGroupGet), 0u);
  EXPECT_EQ(Requests(kRamble), 0u);
}

TEST_F(GetAccessPointTest, AMarkedThirdMessageFetchesTheSeventeenBeforeItAndLosesItsMark) {
  for (uint32_t n = 1; n <= 40; ++n) server_.storeC2CMessage(kAliceTinyId, kBobTinyId, C2CServerMsg(n));
  std::vector<pb::Msg> local;
  for (uint32_t n = 40; n >= 31; --n) local.push_back(C2CRecord(n));
  local[2].set_flag(1);  // n = 38
  Have(kC2CSession, "bob", local);
  RecordingGet callback;
  Get(callback, kC2CSession, "bob", 20, Msg());
  ASSERT_TRUE(callback.succeeded);
  ASSERT_EQ(Requests(kRamble), 1u);
  const auto request = RambleRequest(0);
  EXPECT_EQ(request.assist_logic().req_number(), 17u);
  EXPECT_EQ(request.assist_logic().msg_key().msg_time(), 20038u);
  EXPECT_EQ(request.assist_logic().msg_key().msg_seq(), 38u);
  EXPECT_EQ(request.assist_logic().msg_key().unorder_key(), 7038u);
  EXPECT_EQ(request.condition().comm_condition().msg_time(), 20038u);
  // The page: the ten local ones and the fetched 37 .. 21, each once.
  EXPECT_EQ(PageSeqs(callback.page), SeqRange(40, 21));
  for (const Msg& msg : callback.page) EXPECT_EQ(msg.flag(), 0u) << msg.seq();
  for (const Msg& msg : Stored(kC2CSession, "bob")) {
    EXPECT_EQ(msg.flag(), 0u) << msg.seq() << ": no mark left in the store";
  }
}

TEST_F(GetAccessPointTest, AMarkedAnchorFetchesCountMessagesBeforeIt) {
  for (uint32_t n = 1; n <= 40; ++n) server_.storeC2CMessage(kAliceTinyId, kBobTinyId, C2CServerMsg(n));
  pb::Msg anchor = C2CRecord(30);
  anchor.set_flag(1);
  Have(kC2CSession, "bob", {anchor});
  RecordingGet callback;
  Get(callback, kC2CSession, "bob", 5, AnchorIn(kC2CSession, "bob", anchor));
  ASSERT_TRUE(callback.succeeded);
  ASSERT_EQ(Requests(kRamble), 1u);
  EXPECT_EQ(RambleRequest(0).assist_logic().req_number(), 5u);
  EXPECT_EQ(PageSeqs(callback.page), SeqRange(29, 25));
  ASSERT_EQ(Stored(kC2CSession, "bob").back().seq(), 25u);
  for (const Msg& msg : Stored(kC2CSession, "bob")) {
    if (msg.seq() == 30) {
      EXPECT_EQ(msg.flag(), 0u) << "the anchor's mark is cleared";
    }
  }
}

TEST_F(GetAccessPointTest, WithoutALastMessageTheFetchStartsAtTheServerTime) {
  const uint64_t now = ctx().GetServerTime();
  const RambleOutcome out = Ramble(3, Msg());
  ASSERT_TRUE(out.done);
  EXPECT_EQ(out.code, 0);
  ASSERT_EQ(Requests(kRamble), 1u);
  const auto key = RambleRequest(0).assist_logic().msg_key();
  EXPECT_EQ(key.msg_time(), static_cast<uint32_t>(now));
  EXPECT_EQ(key.msg_seq(), 0u);
  EXPECT_EQ(key.unorder_key(), 0u);
  EXPECT_TRUE(out.complete) << "an empty history is complete";
}

TEST_F(GetAccessPointTest, AServerThatNeverSaysCompleteIsAskedTenTimes) {
  server_.setRambleNeverComplete(true);
  for (uint32_t n = 1; n <= 3; ++n) server_.storeC2CMessage(kAliceTinyId, kBobTinyId, C2CServerMsg(n));
  const RambleOutcome out = Ramble(20, AnchorIn(kC2CSession, "bob", C2CRecord(50)));
  ASSERT_TRUE(out.done);
  EXPECT_EQ(out.code, 0);
  EXPECT_FALSE(out.complete);
  EXPECT_EQ(Requests(kRamble), 10u);
  ASSERT_EQ(out.result.session_msgs_size(), 1);
  EXPECT_EQ(out.result.session_msgs(0).session().sid(), "bob");
  EXPECT_EQ(out.result.session_msgs(0).msgs_size(), 3);
}

TEST_F(GetAccessPointTest, CountZeroConvertsThePeerAndAsksNothing) {
  const RambleOutcome out = Ramble(0, Msg());
  ASSERT_TRUE(out.done);
  EXPECT_EQ(out.code, 0);
  EXPECT_EQ(Requests("openim.pbuseridtotinyid"), 1u);
  EXPECT_EQ(Requests(kRamble), 0u);
  ASSERT_EQ(out.result.session_msgs_size(), 1);
  EXPECT_EQ(out.result.session_msgs(0).msgs_size(), 0);
}

TEST_F(GetAccessPointTest, OnlyChatKindsAreKeptAndCounted) {
  // Newest first: 4 (kept), 3 (kind 9: skipped), 2 (kind 20: kept).
  server_.storeC2CMessage(kAliceTinyId, kBobTinyId, C2CServerMsg(1));
  server_.storeC2CMessage(kAliceTinyId, kBobTinyId, C2CServerMsg(2, 20));
  server_.storeC2CMessage(kAliceTinyId, kBobTinyId, C2CServerMsg(3, 9));
  server_.storeC2CMessage(kAliceTinyId, kBobTinyId, C2CServerMsg(4));
  const RambleOutcome out = Ramble(2, AnchorIn(kC2CSession, "bob", C2CRecord(50)));
  ASSERT_TRUE(out.done);
  EXPECT_EQ(out.code, 0);
  // The skipped message did not count: a second request asked for one more.
  EXPECT_EQ(Requests(kRamble), 2u);
  EXPECT_EQ(RambleRequest(1).assist_logic().req_number(), 1u);
  EXPECT_EQ(RambleRequest(1).assist_logic().msg_key().msg_seq(), 3u);
  std::vector<uint64_t> seqs;
  for (const auto& msg : out.result.session_msgs(0).msgs()) seqs.push_back(msg.seq());
  EXPECT_EQ(seqs, (std::vector<uint64_t>{4, 2}));
}

TEST_F(GetAccessPointTest, AnUnknownPeerFailsTheIdentifierCheck) {
  auto out = std::make_shared<RambleOutcome>();
  auto* driver = new RambleDriver(kAlice, out);
  driver->ramble.peer = "ghost";
  driver->ramble.count = 5;
  driver->work();
  ASSERT_TRUE(PumpUntil([out] { return out->done; }));
  EXPECT_EQ(out->code, 6003);
  EXPECT_EQ(out->text, "identifier check failed");
  EXPECT_EQ(out->result.session_msgs_size(), 0) << "outputs untouched";
}

}  // namespace
}  // namespace imcore::testing
