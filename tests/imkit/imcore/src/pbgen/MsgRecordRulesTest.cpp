// Numbers of the stored message record that the core derives: sequence and
// random number of a new message, time, id, unique id, read state, gap.
#include "imkit/imcore/src/pbgen/MsgRecordRules.h"

#include "msg.pb.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace {

using imcore::MsgSeqRand;
using imcore::MsgSeqRandSource;

// Gives the numbers of a list in turn.
MsgSeqRandSource::RandomFn fixedRandoms(std::vector<uint32_t> values) {
  auto state = std::make_shared<std::pair<std::vector<uint32_t>, size_t>>(std::move(values), 0);
  return [state] {
    auto& [list, next] = *state;
    return list[next++ % list.size()];
  };
}

TEST(NewMessageNumbers, SeqAndRandFromCounterAndRandom) {
  EXPECT_EQ(imcore::msgSeqRandFrom(0x1234ABCD, 0x00FF1234), (MsgSeqRand{0xABCD, 0xABCD1234}));
  EXPECT_EQ(imcore::msgSeqRandFrom(0x10000, 0xFFFFFFFF), (MsgSeqRand{0, 0xFFFF}));
  EXPECT_EQ(imcore::msgSeqRandFrom(0xFFFF, 0x00010000), (MsgSeqRand{0xFFFF, 0xFFFF0000}));
}

TEST(NewMessageNumbers, SourceIncrementsFirstAndSkipsZeroRandoms) {
  MsgSeqRandSource source(0x1234ABCC, fixedRandoms({0, 0, 0x00FF1234}));
  EXPECT_EQ(source.next(), (MsgSeqRand{0xABCD, 0xABCD1234}));
  MsgSeqRandSource wrapping(0xFFFF, fixedRandoms({7}));
  EXPECT_EQ(wrapping.next(), (MsgSeqRand{0, 7}));
  EXPECT_EQ(wrapping.next(), (MsgSeqRand{1, 0x10007}));
}

TEST(NewMessageNumbers, CounterStartsAtTheFirstRandomNumber) {
  MsgSeqRandSource source(fixedRandoms({0x00050001, 0x22}));
  EXPECT_EQ(source.next(), (MsgSeqRand{2, 0x20022}));
}

TEST(NewMessageNumbers, SharedSourceGivesConsecutiveSequencesAcrossThreads) {
  constexpr int kThreads = 4;
  constexpr int kEach = 1000;
  std::vector<std::vector<MsgSeqRand>> drawn(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&drawn, t] {
      for (int i = 0; i < kEach; ++i) {
        drawn[t].push_back(MsgSeqRandSource::sharedInstance().next());
      }
    });
  }
  for (auto& th : threads) th.join();
  std::set<uint64_t> seqs;
  for (const auto& list : drawn) {
    for (const MsgSeqRand& ids : list) {
      EXPECT_LT(ids.seq, 0x10000u);
      EXPECT_EQ(ids.rand >> 16, ids.seq);
      seqs.insert(ids.seq);
    }
  }
  EXPECT_EQ(seqs.size(), static_cast<size_t>(kThreads * kEach));
}

TEST(NewMessageNumbers, NewOutgoingMessage) {
  MsgSeqRandSource source(0x1234ABCC, fixedRandoms({0x00FF1234}));
  imcore::pb::Msg msg;
  const MsgSeqRand ids = imcore::initNewOutgoingMsg(msg, 1700000000, source);
  EXPECT_EQ(ids, (MsgSeqRand{0xABCD, 0xABCD1234}));
  EXPECT_EQ(msg.status(), imcore::kMsgStatusSending);
  EXPECT_TRUE(msg.is_self());
  EXPECT_TRUE(msg.has_flag());
  EXPECT_EQ(msg.flag(), 0u);
  EXPECT_TRUE(msg.has_server_time());
  EXPECT_EQ(msg.server_time(), 0);
  EXPECT_EQ(msg.client_time(), 1700000000);
  EXPECT_EQ(msg.seq(), 0xABCDu);
  EXPECT_EQ(msg.rand(), 0xABCD1234u);
  EXPECT_FALSE(msg.has_is_read());
}

imcore::pb::Msg msgWith(uint64_t seq, uint64_t rand, int64_t clientTime, int64_t serverTime) {
  imcore::pb::Msg m;
  m.set_seq(seq);
  m.set_rand(rand);
  m.set_client_time(clientTime);
  m.set_server_time(serverTime);
  return m;
}

TEST(DerivedValues, TimeIdAndGap) {
  EXPECT_EQ(imcore::msgTime(msgWith(0, 0, 100, 0)), 100);
  EXPECT_EQ(imcore::msgTime(msgWith(0, 0, 100, 200)), 200);
  EXPECT_EQ(imcore::msgIdOf(msgWith(0, 4294967295u, 0, 0)), "4294967295");
  EXPECT_EQ(imcore::msgIdOf(msgWith(0, 18446744073709551615ull, 0, 0)), "18446744073709551615");
  imcore::pb::Msg m;
  m.set_flag(imcore::kMsgFlagGap);
  EXPECT_TRUE(imcore::msgHasGap(m));
  m.set_flag(imcore::kMsgFlagRemovedByServer);
  EXPECT_FALSE(imcore::msgHasGap(m));
}

struct UniqueCase {
  const char* name;
  imcore::pb::Msg msg;
  int sessionType;
  std::optional<uint64_t> uniqueId;
};

class UniqueId : public ::testing::TestWithParam<UniqueCase> {};

TEST_P(UniqueId, OfTheMessage) {
  EXPECT_EQ(imcore::msgUniqueId(GetParam().msg, GetParam().sessionType), GetParam().uniqueId);
}

INSTANTIATE_TEST_SUITE_P(
    Improto, UniqueId,
    ::testing::Values(UniqueCase{"GroupBySeq", msgWith(5, 7, 99, 98), 2, 0x0000000500000007ull},
                      UniqueCase{"OneToOneByServerTime", msgWith(5, 7, 0x10, 0x20), 1,
                                 0x0000002000000007ull},
                      UniqueCase{"SystemByClientTimeWhenNoServerTime", msgWith(5, 7, 0x10, 0), 3,
                                 0x0000001000000007ull},
                      UniqueCase{"OtherTypeHasNone", msgWith(5, 7, 1, 1), 4, std::nullopt},
                      UniqueCase{"NoTypeHasNone", msgWith(5, 7, 1, 1), 0, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct ReadCase {
  const char* name;
  imcore::pb::Msg msg;
  int sessionType;
  uint64_t readMark;
  bool read;
};

class ReadState : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadState, AgainstTheConversationsMark) {
  EXPECT_EQ(imcore::msgIsRead(GetParam().msg, GetParam().sessionType, GetParam().readMark),
            GetParam().read);
}

INSTANTIATE_TEST_SUITE_P(
    Improto, ReadState,
    ::testing::Values(ReadCase{"GroupMarkZero", msgWith(6, 0, 0, 0), 2, 0, true},
                      ReadCase{"GroupBelowMark", msgWith(6, 0, 0, 0), 2, 5, false},
                      ReadCase{"GroupAtMark", msgWith(5, 0, 0, 0), 2, 5, true},
                      ReadCase{"GroupLow32BitsOfSeq", msgWith((1ull << 32) | 5, 0, 0, 0), 2, 5,
                               true},
                      ReadCase{"GroupIgnoresTime", msgWith(5, 0, 999, 999), 2, 5, true},
                      ReadCase{"OneToOneMarkZero", msgWith(0, 0, 101, 0), 1, 0, true},
                      ReadCase{"OneToOneAfterMark", msgWith(0, 0, 101, 0), 1, 100, false},
                      ReadCase{"OneToOneAtMark", msgWith(0, 0, 50, 101), 1, 101, true},
                      ReadCase{"SystemUsesServerTime", msgWith(0, 0, 50, 101), 3, 100, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
