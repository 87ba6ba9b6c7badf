#include <gtest/gtest.h>

#include <vector>

#include "RoomCmdTestSupport.h"
#include "RoomLogicTestSupport.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGMicDataMgr.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x4F_0x50.h"
#include "tests/avkit/XPlatform/xputil/XPLogCapture.h"

namespace roommicstate_test {

using roomtest::Bytes;
using roomtest::hex;

// ---- mic data read -------------------------------------------------------------------

class GetRecorder : public IAVMicGetDataCallback {
 public:
  void OnMicGetData(int32_t result, Cs0x75_0x76::tagDataReply* reply, Cs0x75_0x76::tagMicItems* items,
                    uint32_t value) override {
    Seen s;
    s.result = result;
    s.reply = reply != nullptr;
    s.present = items != nullptr;
    s.value = value;
    if (items) {
      s.items.dwItem2 = items->dwItem2;
      s.items.cItem4 = items->cItem4;
    }
    seen.push_back(s);
  }
  struct Seen {
    int32_t result = 0;
    bool reply = false;
    bool present = false;
    uint32_t value = 0;
    Cs0x75_0x76::tagMicItems items;
  };
  std::vector<Seen> seen;
};

struct MicGetCase {
  const char* name;
  const char* body;
  uint32_t item2, item3;
  uint8_t item4, item5;
  uint32_t item1First, item1Second;
  const char* item1Bytes;
};

const MicGetCase kMicGetCases[] = {
    {"TwoItems", "0001 0002 | 0002 0004 00000007 | 0004 0001 05", 7, 0, 5, 0, 0, 0, ""},
    {"UnknownTypeSkipped", "0001 0003 | 0009 0003 AABBCC | 0003 0004 00000009 | 0005 0001 06", 0, 9, 0, 6, 0, 0, ""},
    {"ItemOne", "0000 0001 | 0001 000C 00000001 00000002 0002 ABCD", 0, 0, 0, 0, 1, 2, "ABCD"},
    // A short item keeps its other fields and does not disturb the next.
    {"ShortItemThenNext", "0000 0002 | 0001 0004 00000001 | 0002 0004 00000003", 3, 0, 0, 0, 1, 0, ""},
    {"LaterOverwrites", "0000 0002 | 0002 0004 00000001 | 0002 0004 00000002", 2, 0, 0, 0, 0, 0, ""},
    // The body ends inside an item: what was read stays.
    {"CutInsideAnItem", "0000 0002 | 0003 0004 00000004 | 0002 0004 0000", 0, 4, 0, 0, 0, 0, ""},
};

class MicGetReplyTest : public ::testing::TestWithParam<MicGetCase> {};

TEST_P(MicGetReplyTest, ReadsTheItemsByTheirTypes) {
  const MicGetCase& c = GetParam();
  std::string text(c.body);
  for (char& ch : text)
    if (ch == '|') ch = ' ';
  const Bytes body = hex(text);
  Cs0x75_0x76::CCmdCodec codec;
  Cs0x75_0x76::tagDataReply* reply = nullptr;
  ASSERT_TRUE(codec.Decode(body.data(), static_cast<uint32_t>(body.size()), &reply, nullptr));
  EXPECT_EQ(reply->items.dwItem2, c.item2);
  EXPECT_EQ(reply->items.dwItem3, c.item3);
  EXPECT_EQ(reply->items.cItem4, c.item4);
  EXPECT_EQ(reply->items.cItem5, c.item5);
  EXPECT_EQ(reply->items.dwItem1First, c.item1First);
  EXPECT_EQ(reply->items.dwItem1Second, c.item1Second);
  EXPECT_EQ(roomtest::bytesOf(reply->items.bufItem1), hex(c.item1Bytes));
  reply->Release();
}

INSTANTIATE_TEST_SUITE_P(Replies, MicGetReplyTest, ::testing::ValuesIn(kMicGetCases),
                         [](const ::testing::TestParamInfo<MicGetCase>& info) { return info.param.name; });

class MicDataTest : public ::testing::Test {
 protected:
  roomcmdtest::HeldProcessor held_;
};

TEST_F(MicDataTest, TheReadNamesItsItemsAndItsOutcomeReachesTheCallback) {
  auto* mgr = new CAVGMicDataMgr();
  mgr->SetCsProcessor(held_.proxy);
  EXPECT_EQ(mgr->GetJob()->GetProcessorProxy(), held_.proxy);
  EXPECT_EQ(mgr->SetJob()->GetProcessorProxy(), held_.proxy);
  EXPECT_EQ(mgr->PushJob()->GetProcessorProxy(), held_.proxy);
  auto* recorder = new GetRecorder();
  ASSERT_TRUE(mgr->MicGetData(1, 0, 1, 0, 1, recorder));
  ASSERT_EQ(held_.processor->requests.size(), 1u);
  EXPECT_EQ(held_.processor->requests[0].send->wSubCmdSend, 0x75);
  EXPECT_EQ(held_.processor->requests[0].send->wSubCmdReply, 0x76);
  EXPECT_EQ(held_.processor->requests[0].body, hex("00000015 0000"));
  EXPECT_FALSE(mgr->MicGetData(1, 1, 1, 1, 1, recorder)) << "one read at a time";
  const Bytes reply = hex("0001 0002 0002 0004 00000007 0004 0001 05");
  held_.processor->answer(kCsCmdResultOk, &reply, 0);
  ASSERT_EQ(recorder->seen.size(), 1u);
  EXPECT_EQ(recorder->seen[0].result, kCsCmdResultOk);
  ASSERT_TRUE(recorder->seen[0].present);
  EXPECT_EQ(recorder->seen[0].items.dwItem2, 7u);
  EXPECT_EQ(recorder->seen[0].items.cItem4, 5);
  EXPECT_EQ(recorder->seen[0].value, 0u);

  ASSERT_TRUE(mgr->MicGetData(0, 1, 0, 1, 0, recorder));
  EXPECT_EQ(held_.processor->requests[0].body, hex("0000000A 0000"));
  held_.processor->answer(kCsCmdResultTimeout, nullptr);
  ASSERT_EQ(recorder->seen.size(), 2u);
  EXPECT_EQ(recorder->seen[1].result, kCsCmdResultTimeout);
  EXPECT_FALSE(recorder->seen[1].reply);
  EXPECT_FALSE(recorder->seen[1].present);
  EXPECT_EQ(recorder->seen[1].value, 0u);
  recorder->Release();
  mgr->Release();
}

// ---- mic data push -------------------------------------------------------------------

class MicSink : public IMicDataSink {
 public:
  void OnMicData(uint32_t presence, Sc0x79_0x80::tagDataRecv* items) override {
    seen.push_back({presence, items->dwItem2, items->dwItem3});
  }
  struct Seen {
    uint32_t presence, item2, item3;
  };
  std::vector<Seen> seen;
};

struct MicPushCase {
  const char* name;
  const char* body;
  uint32_t presence, item2, item3;
  uint8_t item4;
};

const MicPushCase kMicPushCases[] = {
    {"TwoKnown", "0002 0002 0004 00000007 0003 0004 00000009", 3, 7, 9, 0},
    {"CountZeroTakesTheFirstKnown", "0000 0009 0001 FF 0002 0004 00000007 0003 0004 00000009", 2, 7, 0, 0},
    {"UnknownNotCounted", "0002 0002 0004 00000001 0008 0002 FFFF 0004 0001 03 0003 0004 00000005", 6, 1, 0, 3},
    {"BodyEndsEarly", "0003 0002 0004 00000001", 2, 1, 0, 0},
};

class MicPushTest : public ::testing::TestWithParam<MicPushCase> {};

TEST_P(MicPushTest, ReadsUpToItsCountOfKnownItems) {
  const MicPushCase& c = GetParam();
  const Bytes body = hex(c.body);
  Sc0x79_0x80::CCmdCodec codec;
  Sc0x79_0x80::tagDataRecv* recv = nullptr;
  ASSERT_TRUE(codec.Decode(body.data(), static_cast<uint32_t>(body.size()), &recv, nullptr));
  EXPECT_EQ(recv->dwPresence, c.presence);
  EXPECT_EQ(recv->dwItem2, c.item2);
  EXPECT_EQ(recv->dwItem3, c.item3);
  EXPECT_EQ(recv->cItem4, c.item4);
  recv->Release();
}

INSTANTIATE_TEST_SUITE_P(Pushes, MicPushTest, ::testing::ValuesIn(kMicPushCases),
                         [](const ::testing::TestParamInfo<MicPushCase>& info) { return info.param.name; });

TEST_F(MicDataTest, ItemOneKeepsItsEntriesAndAFailedEntryEndsTheList) {
  const Bytes body = hex("0001 0001 0022 07 00000002 0000000000000003 0002 0000000000000011 0001 0002 00000000000000");
  Sc0x79_0x80::CCmdCodec codec;
  Sc0x79_0x80::tagDataRecv* recv = nullptr;
  xptest::LogCapture capture;
  ASSERT_TRUE(codec.Decode(body.data(), static_cast<uint32_t>(body.size()), &recv, nullptr));
  EXPECT_EQ(recv->dwPresence, 1u);
  EXPECT_EQ(recv->item1.cValue, 7);
  EXPECT_EQ(recv->item1.dwValue, 2u);
  EXPECT_EQ(recv->item1.u64Value, 3u);
  ASSERT_EQ(recv->item1.entries.size(), 2u);
  EXPECT_EQ(recv->item1.entries[0].u64Uin, 0x11u);
  EXPECT_EQ(recv->item1.entries[0].wValue1, 1);
  EXPECT_EQ(recv->item1.entries[0].wValue2, 2);
  EXPECT_EQ(recv->item1.entries[1].u64Uin, 0u) << "the failed entry is kept zeroed";
  EXPECT_GT(roomtest::brokenCodecLines(capture), 0);
  recv->Release();
}

TEST_F(MicDataTest, EveryDecodedPushIsAnsweredWithAnEmptyBody) {
  auto* mgr = new CAVGMicDataMgr();
  mgr->SetCsProcessor(held_.proxy);
  EXPECT_EQ(mgr->PushJob()->GetSink().get(), nullptr);
  tagScPushPacketRecv* push = roomcmdtest::newPush(0x79, hex("0002 0002 0004 00000007 0003 0004 00000009"));
  EXPECT_TRUE(mgr->PushJob()->OnRecvScPush(push));
  push->Release();
  // A sink, when one is given, hears the items.
  auto* sink = new MicSink();
  mgr->PushJob()->SetSink(sink);
  push = roomcmdtest::newPush(0x79, hex("0001 0003 0004 0000000B"));
  EXPECT_TRUE(mgr->PushJob()->OnRecvScPush(push));
  push->Release();
  ASSERT_EQ(sink->seen.size(), 1u);
  EXPECT_EQ(sink->seen[0].presence, 3u);
  EXPECT_EQ(sink->seen[0].item3, 11u);
  ASSERT_EQ(held_.processor->pushReplies.size(), 2u);
  for (const auto& reply : held_.processor->pushReplies) {
    EXPECT_EQ(reply.subCmd, 0x80);
    EXPECT_EQ(reply.result, 1u);
    EXPECT_TRUE(reply.body.empty());
  }
  mgr->PushJob()->SetSink(nullptr);
  sink->Release();
  mgr->Release();
}

// ---- member video states ----------------------------------------------------------------

class VideoStateSink : public Sc0x4F_0x50::IUserVideoStateSink {
 public:
  void OnNotify(Sc0x4F_0x50::tagDataRecv* states) override {
    std::vector<Member> users;
    for (const auto& user : states->users) users.push_back({user->u64Uin, user->cFlag, user->cClientType});
    seen.push_back(users);
  }
  struct Member {
    uint64_t u64Uin;
    uint8_t cFlag;
    uint8_t cClientType;
  };
  std::vector<std::vector<Member>> seen;
};

TEST_F(MicDataTest, VideoStatesBecomeMemberRecordsAndAreAnswered) {
  auto* job = new Sc0x4F_0x50::CScPushJob();
  job->SetProcessorProxy(held_.proxy);
  auto* sink = new VideoStateSink();
  job->SetSink(sink);
  struct Case {
    const char* body;
    size_t users;
  };
  const Case cases[] = {
      {"0000 00000000", 0},
      {"0002 0000000000002711 01 0E 0000000000002712 02 0F 00000005", 2},
      // Ends inside the second entry: it stays zero.
      {"0002 0000000000002711 01 0E 00000000", 2},
  };
  for (const Case& c : cases) {
    tagScPushPacketRecv* push = roomcmdtest::newPush(0x4F, hex(c.body));
    EXPECT_TRUE(job->OnRecvScPush(push)) << c.body;
    push->Release();
  }
  ASSERT_EQ(sink->seen.size(), 3u);
  EXPECT_TRUE(sink->seen[0].empty());
  ASSERT_EQ(sink->seen[1].size(), 2u);
  EXPECT_EQ(sink->seen[1][0].u64Uin, 0x2711u);
  EXPECT_EQ(sink->seen[1][0].cFlag, 1);
  EXPECT_EQ(sink->seen[1][0].cClientType, 0x0E);
  EXPECT_EQ(sink->seen[1][1].u64Uin, 0x2712u);
  EXPECT_EQ(sink->seen[1][1].cFlag, 2);
  EXPECT_EQ(sink->seen[1][1].cClientType, 0x0F);
  ASSERT_EQ(sink->seen[2].size(), 2u);
  EXPECT_EQ(sink->seen[2][0].u64Uin, 0x2711u);
  EXPECT_EQ(sink->seen[2][1].u64Uin, 0u);
  EXPECT_EQ(sink->seen[2][1].cFlag, 0);
  EXPECT_EQ(sink->seen[2][1].cClientType, 0);
  ASSERT_EQ(held_.processor->pushReplies.size(), 3u);
  for (const auto& reply : held_.processor->pushReplies) {
    EXPECT_EQ(reply.subCmd, 0x50);
    EXPECT_EQ(reply.body, hex("00000000"));
  }
  // Without a sink the push is still answered.
  job->SetSink(nullptr);
  tagScPushPacketRecv* push = roomcmdtest::newPush(0x4F, hex("0000 00000000"));
  EXPECT_TRUE(job->OnRecvScPush(push));
  push->Release();
  EXPECT_EQ(held_.processor->pushReplies.size(), 4u);
  sink->Release();
  job->Release();
}

}  // namespace roommicstate_test
