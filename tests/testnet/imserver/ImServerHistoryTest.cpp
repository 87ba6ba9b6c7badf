// The access point's group history and message removal, asked over TCP by
// a client built from the transport's frame classes.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "imkit/imcore/src/pbgen/SsoFraming.h"
#include "imsvc_msg_common.pb.h"
#include "svccmd_group_open_svc_group_msg_get.pb.h"
#include "svccmd_group_open_svc_group_msg_send.pb.h"
#include "c2c_ramble_if.pb.h"
#include "svccmd_im_msg_general.pb.h"
#include "svccmd_im_msg_msg_remove.pb.h"
#include "svccmd_im_msg_msg_send.pb.h"
#include "svccmd_im_msg_msg_sync.pb.h"
#include "svccmd_im_push_msg_push.pb.h"
#include "testnet/imserver/ServerMessages.h"
#include "tests/testnet/imserver/ImServerTestSupport.h"

namespace {

namespace group_get = corvane::im::im_service::group_msg_get;
namespace group_send = corvane::im::im_service::group_msg_send;
namespace msg_remove = corvane::im::im_service::msg_remove;
namespace msg_sync = corvane::im::im_service::msg_sync;
namespace c2c_send = corvane::im::im_service::msg_send;
namespace msg_push = corvane::im::im_service::msg_push;

using ssotest::kAlice;
using ssotest::kBob;
using ssotest::kCarol;

class ImServerHistoryTest : public ssotest::ServerTest {
 protected:
  bool Sync(const std::string& cookie, int flag, msg_sync::RspBody* out) {
    msg_sync::ReqBody request;
    request.set_bytes_cookie(cookie);
    request.set_enum_sync_flag(static_cast<corvane::im::im_service::msg_common::SyncFlag>(flag));
    return Ask("im_open_msg.msg_sync", request, out, std::to_string(kAlice));
  }

  std::string C2C(uint64_t from, uint32_t seq) {
    testnet::ServerMessageFields fields;
    fields.type = 0x231;
    fields.fromTinyId = from;
    fields.toTinyId = kAlice;
    fields.seq = seq;
    fields.text = "t" + std::to_string(seq);
    return testnet::buildServerMessage(fields);
  }

  void StoreSeqs(const std::string& groupId, uint32_t from, uint32_t to) {
    for (uint32_t seq = from; seq <= to; ++seq) {
      testnet::ServerMessageFields fields;
      fields.groupId = groupId;
      fields.groupSeq = seq;
      fields.text = "m" + std::to_string(seq);
      server_.storeGroupMessage(groupId, seq, testnet::buildServerMessage(fields));
    }
  }

  std::vector<uint32_t> Seqs(const group_get::RspBody& reply) {
    std::vector<uint32_t> seqs;
    for (const auto& msg : reply.rpt_msg_msg()) seqs.push_back(msg.msg_head().content_head().group_sequence());
    return seqs;
  }

};

TEST_F(ImServerHistoryTest, GroupHistoryAnswersFromTheSeqDownNewestFirst) {
  StoreSeqs("g1", 1, 30);
  StoreSeqs("g2", 1, 5);
  struct Case {
    uint64_t begin;
    uint64_t count;
    std::vector<uint32_t> seqs;
  };
  const Case cases[] = {
      {0, 3, {30, 29, 28}},   // no seq: the newest
      {12, 4, {12, 11, 10, 9}},
      {3, 10, {3, 2, 1}},     // fewer than asked
      {40, 2, {30, 29}},      // past the newest
      {5, 0, {}},
  };
  for (const auto& c : cases) {
    group_get::ReqBody request;
    request.set_bytes_group_id("g1");
    if (c.begin != 0) request.set_uint64_begin_seq(c.begin);
    request.set_uint64_count(c.count);
    group_get::RspBody reply;
    ASSERT_TRUE(Ask("group_open_svc.group_msg_get", request, &reply));
    EXPECT_EQ(reply.msg_cmd_error_code().uint32_code(), 0u);
    EXPECT_EQ(Seqs(reply), c.seqs) << "begin " << c.begin << " count " << c.count;
  }
  group_get::ReqBody unknown;
  unknown.set_bytes_group_id("nobody");
  unknown.set_uint64_count(5);
  group_get::RspBody empty;
  ASSERT_TRUE(Ask("group_open_svc.group_msg_get", unknown, &empty));
  EXPECT_EQ(empty.rpt_msg_msg_size(), 0);
}

TEST_F(ImServerHistoryTest, AcceptedGroupSendsJoinTheHistoryUnderTheirSeq) {
  server_.setGroupSeq("g", 41);
  server_.setSendTime(1700000000);
  group_send::ReqBody send;
  auto* head = send.mutable_msg_msg()->mutable_msg_head();
  head->mutable_routine_head()->mutable_group_info()->set_group_id("g");
  head->mutable_content_head()->set_message_type(0x234);
  send.mutable_msg_msg()->mutable_msg_body()->mutable_msg_rich_text()->add_rpt_msg_elems()
      ->mutable_msg_text()->set_bytes_text("hi");
  group_send::RspBody sent;
  ASSERT_TRUE(Ask("group_open_svc.group_msg_send", send, &sent));
  ASSERT_EQ(sent.uint32_msg_seq(), 42u);

  group_get::ReqBody request;
  request.set_bytes_group_id("g");
  request.set_uint64_count(20);
  group_get::RspBody reply;
  ASSERT_TRUE(Ask("group_open_svc.group_msg_get", request, &reply));
  ASSERT_EQ(reply.rpt_msg_msg_size(), 1);
  EXPECT_EQ(reply.rpt_msg_msg(0).msg_head().content_head().group_sequence(), 42u);
  EXPECT_EQ(reply.rpt_msg_msg(0).msg_head().content_head().server_time(), 1700000000u);
  EXPECT_EQ(reply.rpt_msg_msg(0).msg_body().msg_rich_text().rpt_msg_elems(0).msg_text().bytes_text(),
            "hi");
}

TEST_F(ImServerHistoryTest, GroupHistoryErrorIsAnsweredWithItsCode) {
  StoreSeqs("g", 1, 3);
  server_.setGroupHistoryError(10007, "no permission");
  group_get::ReqBody request;
  request.set_bytes_group_id("g");
  request.set_uint64_count(3);
  group_get::RspBody reply;
  ASSERT_TRUE(Ask("group_open_svc.group_msg_get", request, &reply));
  EXPECT_EQ(reply.msg_cmd_error_code().uint32_code(), 10007u);
  EXPECT_EQ(reply.msg_cmd_error_code().bytes_msg(), "no permission");
  EXPECT_EQ(reply.rpt_msg_msg_size(), 0);
}

TEST_F(ImServerHistoryTest, RemovalRecordsEveryKeyInOrder) {
  msg_remove::ReqBody request;
  auto* first = request.add_rpt_msg_msg_key();
  first->set_uint64_from_tiny_id(1);
  first->set_uint64_to_tiny_id(2);
  first->set_uint32_msg_seq(3);
  first->set_uint32_msg_random(4);
  auto* second = request.add_rpt_msg_msg_key();
  second->set_uint64_from_tiny_id(5);
  second->set_uint32_msg_seq(6);
  msg_remove::RspBody reply;
  ASSERT_TRUE(Ask("im_open_msg.msg_remove", request, &reply));
  EXPECT_EQ(reply.msg_cmd_error_code().uint32_code(), 0u);
  const auto keys = server_.removedKeys();
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].fromTinyId, 1u);
  EXPECT_EQ(keys[0].toTinyId, 2u);
  EXPECT_EQ(keys[0].seq, 3u);
  EXPECT_EQ(keys[0].random, 4u);
  EXPECT_EQ(keys[1].fromTinyId, 5u);
  EXPECT_EQ(keys[1].toTinyId, 0u);
  EXPECT_EQ(keys[1].seq, 6u);
}

TEST_F(ImServerHistoryTest, SyncHandsOutTheQueueInPagesUnderFreshCookies) {
  server_.setSyncPageSize(2);
  server_.queueSyncMessage(kAlice, kBob, C2C(kBob, 1));
  server_.queueSyncMessage(kAlice, kCarol, C2C(kCarol, 2));
  server_.queueSyncMessage(kAlice, kBob, C2C(kBob, 3));
  server_.setSyncReadTime(kAlice, kBob, 1700000100);
  server_.setSyncIncomplete(kAlice, kCarol, true);

  msg_sync::RspBody first;
  ASSERT_TRUE(Sync("", 0, &first));
  EXPECT_EQ(first.msg_cmd_error_code().uint32_code(), 0u);
  EXPECT_EQ(first.enum_sync_flag(), corvane::im::im_service::msg_common::SYNC_CONTINUE);
  EXPECT_FALSE(first.bytes_cookie().empty());
  ASSERT_EQ(first.rpt_msg_uin_pair_msg_size(), 2);
  EXPECT_EQ(first.rpt_msg_uin_pair_msg(0).uint64_peer_tiny_id(), kBob);
  EXPECT_EQ(first.rpt_msg_uin_pair_msg(0).uint32_last_read_time(), 1700000100u);
  EXPECT_EQ(first.rpt_msg_uin_pair_msg(0).uint32_complete(), 1u);
  EXPECT_EQ(first.rpt_msg_uin_pair_msg(1).uint64_peer_tiny_id(), kCarol);
  EXPECT_EQ(first.rpt_msg_uin_pair_msg(1).uint32_complete(), 0u);

  msg_sync::RspBody second;
  ASSERT_TRUE(Sync(first.bytes_cookie(), 1, &second));
  EXPECT_EQ(second.enum_sync_flag(), corvane::im::im_service::msg_common::SYNC_END);
  EXPECT_NE(second.bytes_cookie(), first.bytes_cookie());
  ASSERT_EQ(second.rpt_msg_uin_pair_msg_size(), 1);
  ASSERT_EQ(second.rpt_msg_uin_pair_msg(0).rpt_msg_msg_size(), 1);
  EXPECT_EQ(second.rpt_msg_uin_pair_msg(0).rpt_msg_msg(0).msg_head().content_head().sequence(), 3u);
  // Every pair of the peer names its read time: a client takes the last
  // pair's, so a later page must not take it back.
  EXPECT_EQ(second.rpt_msg_uin_pair_msg(0).uint32_last_read_time(), 1700000100u);
  EXPECT_EQ(server_.offlineCount(kAlice), 0u);

  const auto requests = server_.syncRequests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].cookie, "");
  EXPECT_EQ(requests[1].cookie, first.bytes_cookie());
  EXPECT_EQ(requests[1].flag, 1u);
}

TEST_F(ImServerHistoryTest, SyncEndIsNotAnsweredAndErrorsCarryTheirCode) {
  msg_sync::ReqBody end;
  end.set_enum_sync_flag(corvane::im::im_service::msg_common::SYNC_END);
  ssotest::Request r;
  r.command = "im_open_msg.msg_sync";
  r.account = std::to_string(kAlice);
  r.sequence = ++sequence_;
  r.data = *imcore::frameSsoMessage(end);
  ASSERT_TRUE(socket_->send(ssotest::buildFrame(r)));
  EXPECT_FALSE(socket_->readFrame(300));
  // Unanswered, so only the server's record shows it arrived.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (server_.syncRequests().empty() && std::chrono::steady_clock::now() < limit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(server_.syncRequests().size(), 1u);
  EXPECT_EQ(server_.syncRequests()[0].flag, 2u);

  server_.queueSyncMessage(kAlice, kBob, C2C(kBob, 1));
  server_.setSyncError(1002, "busy");
  msg_sync::RspBody failed;
  ASSERT_TRUE(Sync("", 0, &failed));
  EXPECT_EQ(failed.msg_cmd_error_code().uint32_code(), 1002u);
  EXPECT_EQ(failed.rpt_msg_uin_pair_msg_size(), 0);
  // Nothing was handed out.
  EXPECT_EQ(server_.offlineCount(kAlice), 1u);
}

TEST_F(ImServerHistoryTest, AcceptedOneToOneSendsReachTheReceiverQueueHistoryAndConnection) {
  server_.setSendTime(1700000200);
  // Alice's connection is bound once it has carried one of her requests.
  auto alice = ssotest::Socket::connect(server_.tcpPort());
  ASSERT_TRUE(alice);
  msg_sync::RspBody empty;
  msg_sync::ReqBody start;
  ASSERT_TRUE(Ask("im_open_msg.msg_sync", start, &empty, std::to_string(kAlice), alice.get()));

  c2c_send::ReqBody send;
  auto* head = send.mutable_msg_msg()->mutable_msg_head();
  head->mutable_routine_head()->mutable_c2c_info()->set_to_uin(kAlice);
  head->mutable_content_head()->set_sequence(7);
  head->mutable_content_head()->set_random(99);
  c2c_send::RspBody sent;
  ASSERT_TRUE(Ask("im_open_msg.msg_send", send, &sent, std::to_string(kBob)));
  EXPECT_EQ(sent.uint32_server_time(), 1700000200u);

  auto frame = alice->readFrame();
  ASSERT_TRUE(frame);
  auto pushed = ssotest::decodeFrame(*frame, "");
  ASSERT_TRUE(pushed);
  EXPECT_EQ(pushed->content.cmd(), "im_open_push.msg_push");
  msg_push::ReqBody push;
  ASSERT_TRUE(imcore::parseFramedSsoMessage(pushed->content.data(), push));
  const auto& content = push.msg_msg().msg_head().content_head();
  EXPECT_EQ(content.message_type(), 0x231u);
  EXPECT_EQ(content.sequence(), 7u);
  EXPECT_EQ(content.server_time(), 1700000200u);
  EXPECT_EQ(push.msg_msg().msg_head().routine_head().c2c_info().from_uin(), kBob);

  EXPECT_EQ(server_.offlineCount(kAlice), 1u);
  EXPECT_EQ(server_.c2cHistory(kAlice, kBob).size(), 1u);
  EXPECT_EQ(server_.c2cHistory(kBob, kAlice).size(), 1u);
  // Carol has no connection: nothing is pushed to anyone else.
  send.mutable_msg_msg()->mutable_msg_head()->mutable_routine_head()->mutable_c2c_info()->set_to_uin(kCarol);
  ASSERT_TRUE(Ask("im_open_msg.msg_send", send, &sent, std::to_string(kBob)));
  EXPECT_FALSE(alice->readFrame(300));
  EXPECT_EQ(server_.offlineCount(kCarol), 1u);
}

// One history request in the two-length framing; the reply split the same
// way.
struct RambleAnswer {
  corvane::im::oidb::c2c::Header header;
  corvane::im::oidb::c2c::GetResponse rsp;
};

std::string Be32(uint32_t v) {
  std::string out;
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  return out;
}

class ImServerRambleTest : public ImServerHistoryTest {
 protected:
  std::optional<RambleAnswer> Ramble(uint32_t time, uint32_t seq, uint32_t random, uint32_t count) {
    corvane::im::oidb::c2c::Header header;
    header.mutable_descriptor()->set_self_tiny_id(kAlice);
    header.mutable_descriptor()->set_peer_tiny_id(kBob);
    corvane::im::oidb::c2c::GetRequest get;
    get.set_self_tiny_id(kAlice);
    get.mutable_assist_logic()->set_req_number(count);
    get.mutable_assist_logic()->mutable_msg_key()->set_msg_time(time);
    get.mutable_assist_logic()->mutable_msg_key()->set_msg_seq(seq);
    get.mutable_assist_logic()->mutable_msg_key()->set_unorder_key(random);
    const std::string h = header.SerializeAsString();
    const std::string b = get.SerializeAsString();
    corvane::im::im_service::general::ReqBody envelope;
    envelope.mutable_msg_msg()->mutable_msg_body()->set_bytes_msg_content(
        Be32(static_cast<uint32_t>(h.size())) + Be32(static_cast<uint32_t>(b.size())) + h + b);
    corvane::im::im_service::general::RspBody reply;
    if (!Ask("im_open_msg.c2cramble", envelope, &reply)) return std::nullopt;
    const std::string& payload = reply.bytes_rsp_body();
    if (payload.size() < 8) return std::nullopt;
    auto size = [&](size_t at) {
      return (static_cast<uint32_t>(static_cast<uint8_t>(payload[at])) << 24) |
             (static_cast<uint32_t>(static_cast<uint8_t>(payload[at + 1])) << 16) |
             (static_cast<uint32_t>(static_cast<uint8_t>(payload[at + 2])) << 8) |
             static_cast<uint8_t>(payload[at + 3]);
    };
    const uint32_t hs = size(0);
    const uint32_t bs = size(4);
    if (8 + hs + bs != payload.size()) return std::nullopt;
    RambleAnswer answer;
    if (!answer.header.ParseFromArray(payload.data() + 8, static_cast<int>(hs)) ||
        !answer.rsp.ParseFromArray(payload.data() + 8 + hs, static_cast<int>(bs))) {
      return std::nullopt;
    }
    return answer;
  }

  static std::vector<uint32_t> SeqsOf(const RambleAnswer& answer) {
    std::vector<uint32_t> seqs;
    for (const auto& one : answer.rsp.msg_info().msgs()) {
      seqs.push_back(one.msg().msg_head().content_head().sequence());
    }
    return seqs;
  }

  void SetUp() override {
    ImServerHistoryTest::SetUp();
    for (uint32_t seq = 1; seq <= 5; ++seq) {
      testnet::ServerMessageFields fields;
      fields.type = 0x231;
      fields.fromTinyId = kBob;
      fields.toTinyId = kAlice;
      fields.seq = seq;
      fields.random = 100 + seq;
      fields.time = 1000 + seq;
      server_.storeC2CMessage(kAlice, kBob, testnet::buildServerMessage(fields));
    }
  }
};

TEST_F(ImServerRambleTest, PagesGoBackFromTheKeyUntilComplete) {
  auto first = Ramble(1004, 4, 104, 2);
  ASSERT_TRUE(first);
  EXPECT_EQ(SeqsOf(*first), (std::vector<uint32_t>{3, 2}));
  EXPECT_FALSE(first->rsp.assist_logic().finished());
  EXPECT_EQ(first->rsp.assist_logic().msg_key().msg_time(), 1002u);
  EXPECT_EQ(first->rsp.assist_logic().msg_key().msg_seq(), 2u);
  EXPECT_EQ(first->rsp.assist_logic().msg_key().unorder_key(), 102u);
  EXPECT_EQ(first->header.descriptor().peer_tiny_id(), kBob);

  auto rest = Ramble(1002, 2, 102, 10);
  ASSERT_TRUE(rest);
  EXPECT_EQ(SeqsOf(*rest), (std::vector<uint32_t>{1}));
  EXPECT_TRUE(rest->rsp.assist_logic().finished());
  EXPECT_EQ(server_.rambleRequestCount(), 2u);
}

TEST_F(ImServerRambleTest, AKeyWithoutSeqTakesItsWholeSecondAndNeverCompleteHolds) {
  auto newest = Ramble(1005, 0, 0, 2);
  ASSERT_TRUE(newest);
  EXPECT_EQ(SeqsOf(*newest), (std::vector<uint32_t>{5, 4}));
  server_.setRambleNeverComplete(true);
  auto all = Ramble(1005, 0, 0, 20);
  ASSERT_TRUE(all);
  EXPECT_EQ(SeqsOf(*all).size(), 5u);
  EXPECT_FALSE(all->rsp.assist_logic().finished());
}

}  // namespace
