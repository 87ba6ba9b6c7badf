// The push bodies of member changes, QoS parameters, net states, the
// kick-out and the protobuf IP redirect against byte vectors from their
// field tables, their two handlers, and the answers they send.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RoomCmdTestSupport.h"
#include "RoomLogicTestSupport.h"
#include "avkit/XPlatform/xputil/bi_container.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGAbilityCodec.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGUserInfo.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x19_0x1A.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x1B_0x1C.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x2D_0x2E.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x31F_0x320.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x62_0x63.h"
#include "tests/avkit/XPlatform/xputil/XPLogCapture.h"

namespace roompush_test {

using roomtest::Bytes;
using roomtest::hex;

// Decodes one push body and hands the record to the caller, who must Release it. The pointer
// starts null and is returned even when Decode is expected to fail, so a caller that passes ok =
// false has to check it before use.
template <class Codec, class Recv>
Recv* decodePush(const Bytes& body, bool ok = true) {
  Codec codec;
  Recv* recv = nullptr;
  EXPECT_EQ(codec.Decode(body.data(), static_cast<uint32_t>(body.size()), &recv, nullptr), ok);
  return recv;
}

TEST(MemberPushCodecTest, CountZeroGivesNoChangesAndTheSequence) {
  // Count 0, sequence 9, quit mode 0: a u16 followed by two u32 values. With no entries the
  // sequence still comes right after the count.
  auto* recv = decodePush<Sc0x19_0x1A::CCmdCodec, Sc0x19_0x1A::tagDataRecv>(hex("0000 00000009 00000000"));
  EXPECT_TRUE(recv->changes.empty());
  EXPECT_EQ(recv->dwUpdateSeq, 9u);
  recv->Release();

  // Count 2 and sequence 10, then two entries of u16 change type, u64 uin, u8 flag and u8 client
  // type, and the quit mode after the last entry. In the first entry 0002 is a quit, 0x2711 is uin
  // 10001, the flag is 00 and the client type is 03.
  recv = decodePush<Sc0x19_0x1A::CCmdCodec, Sc0x19_0x1A::tagDataRecv>(
      hex("0002 0000000A 0002 0000000000002711 00 03 0001 0000000000002712 15 01 00000001"));
  ASSERT_EQ(recv->changes.size(), 2u);
  EXPECT_EQ(recv->changes[0].wChangeType, Sc0x19_0x1A::kChangeQuit);
  EXPECT_EQ(recv->changes[0].u64Uin, 10001u);
  EXPECT_EQ(recv->changes[0].cClientType, 3u);
  EXPECT_EQ(recv->changes[1].wChangeType, Sc0x19_0x1A::kChangeJoin);
  EXPECT_EQ(recv->changes[1].cFlag, 0x15u);
  EXPECT_EQ(recv->changes[1].cClientType, 1u);
  EXPECT_EQ(recv->dwQuitMode, 1u);
  recv->Release();
}

TEST(MemberPushCodecTest, ACountPastTheEntriesGivesZeroedEntriesAndOneListReport) {
  xptest::LogCapture capture;
  // The count says 5 but the bytes end after one whole entry. The list still gets five entries,
  // and the four without bytes read as zero, so code that walks the changes can meet a uin of 0
  // and a change type of 0.
  auto* recv = decodePush<Sc0x19_0x1A::CCmdCodec, Sc0x19_0x1A::tagDataRecv>(
      hex("0005 00000009 0001 0000000000002711 02 00"));
  ASSERT_EQ(recv->changes.size(), 5u);
  EXPECT_EQ(recv->changes[0].u64Uin, 10001u);
  for (size_t i = 1; i < 5; ++i) {
    EXPECT_EQ(recv->changes[i].u64Uin, 0u);
    EXPECT_EQ(recv->changes[i].wChangeType, 0u);
  }
  // One report for the list (not one per missing entry), one for the
  // missing quit mode.
  EXPECT_EQ(roomtest::brokenCodecLines(capture), 10);
  recv->Release();
}

TEST(QosPushCodecTest, AllButTheLastFourBytesGoToTheAbilityCodec) {
  // Exactly four bytes all belong to the trailing word, 0x2A = 42, which leaves an ability body of
  // length zero.
  auto* recv = decodePush<Sc0x1B_0x1C::CCmdCodec, Sc0x1B_0x1C::tagDataRecv>(hex("0000002A"));
  EXPECT_EQ(recv->bufAbility.GetSize(), 0u);
  ASSERT_NE(recv->pAbilityOption, nullptr) << "the empty body is handed over and accepted";
  EXPECT_EQ(recv->pAbilityOption->dwFlag, 0u);
  EXPECT_EQ(recv->dwTrailing, 42u);
  recv->Release();

  // Twelve bytes split into eight for the ability body and four for the trailing word, 7. In the
  // ability body the second 0002 is the length of AABB, which ends up in the first codec slot.
  recv = decodePush<Sc0x1B_0x1C::CCmdCodec, Sc0x1B_0x1C::tagDataRecv>(hex("0001 0002 0002 AABB 00000007"));
  EXPECT_EQ(roomtest::bytesOf(recv->bufAbility), hex("0001 0002 0002 AABB"));
  ASSERT_NE(recv->pAbilityOption, nullptr);
  EXPECT_EQ(recv->pAbilityOption->dwFlag, uint32_t{EAOF_VP8ENC});
  EXPECT_EQ(roomtest::bytesOf(recv->pAbilityOption->bufCodec[0]), hex("AABB"));
  EXPECT_EQ(recv->dwTrailing, 7u);
  recv->Release();

  // Fewer than four bytes: all of them are the TLV body, no trailing word.
  recv = decodePush<Sc0x1B_0x1C::CCmdCodec, Sc0x1B_0x1C::tagDataRecv>(hex("0001"));
  EXPECT_EQ(roomtest::bytesOf(recv->bufAbility), hex("0001"));
  EXPECT_EQ(recv->dwTrailing, 0u);
  recv->Release();
}

TEST(KickOutPushCodecTest, ReadsItsFourFields) {
  // Widths are u32, u16, u8 and u32, eleven bytes in all. The two middle values are both 2, and
  // the u8 one is the client type that the kick-out handler passes on.
  auto* recv = decodePush<Sc0x62_0x63::CCmdCodec, Sc0x62_0x63::tagDataRecv>(hex("00000001 0002 02 00000003"));
  EXPECT_EQ(recv->dwFirst, 1u);
  EXPECT_EQ(recv->wSecond, 2u);
  EXPECT_EQ(recv->cClientType, 2u);
  EXPECT_EQ(recv->dwLast, 3u);
  recv->Release();
}

struct RedirectCase {
  const char* name;
  const char* body;
  bool ok;
};

TEST(IpRedirectPushCodecTest, NeedsTheRequestWithBothFieldsAndAnswersAnEmptyResponse) {
  // In protobuf encoding 82 01 is the tag of field 16, length-delimited (16 * 8 + 2 = 130). Its
  // length 06 covers 0A 02 61 62, field 1 with the two bytes "ab", and 10 07, field 2 with the
  // value 7. The next two cases drop one inner field each and shorten the length to match.
  const RedirectCase cases[] = {
      {"both fields", "82 01 06 0A 02 61 62 10 07", true},
      {"no value", "82 01 04 0A 02 61 62", false},
      {"no data", "82 01 02 10 07", false},
      {"no redirect request", "", false},
      {"not protobuf", "FF FF FF", false},
  };
  for (const RedirectCase& c : cases) {
    auto* recv = decodePush<Sc0x31F_0x320::CCmdCodec, Sc0x31F_0x320::tagDataRecv>(hex(c.body), c.ok);
    if (c.ok) {
      EXPECT_EQ(roomtest::bytesOf(recv->bufRedirect), hex("6162")) << c.name;
      EXPECT_EQ(recv->dwRedirect, 7u) << c.name;
    }
    // A refused body may leave no record at all, so the release depends on the pointer and not on
    // c.ok.
    if (recv) recv->Release();
  }
  Sc0x31F_0x320::CCmdCodec codec;
  auto* reply = new Sc0x31F_0x320::tagDataReply();
  EXPECT_EQ(reply->wSubCmdReply, 0x320);
  CBIBuffer out;
  ASSERT_TRUE(codec.Encode(reply, out));
  // Field 16 again, with length 0: the response message is present but has nothing in it. An empty
  // output would be a different answer.
  EXPECT_EQ(roomtest::bytesOf(out), hex("82 01 00"));
  reply->Release();
}

// Encodes a reply exactly as its constructor leaves it, so the bytes show what is sent when nobody
// fills in a field. The output buffer is separate from the reply, which can be released before the
// bytes are read.
template <class Codec, class Reply>
Bytes replyBody() {
  Codec codec;
  Reply* reply = new Reply();
  CBIBuffer out;
  EXPECT_TRUE(codec.Encode(reply, out));
  reply->Release();
  return roomtest::bytesOf(out);
}

TEST(PushReplyBodyTest, EveryBinaryPushIsAnsweredWithAZeroWord) {
  // The extra parentheses keep the comma between the template arguments from splitting the macro's
  // argument.
  EXPECT_EQ((replyBody<Sc0x19_0x1A::CCmdCodec, Sc0x19_0x1A::tagDataReply>()), hex("00000000"));
  EXPECT_EQ((replyBody<Sc0x1B_0x1C::CCmdCodec, Sc0x1B_0x1C::tagDataReply>()), hex("00000000"));
  EXPECT_EQ((replyBody<Sc0x2D_0x2E::CCmdCodec, Sc0x2D_0x2E::tagDataReply>()), hex("00000000"));
  EXPECT_EQ((replyBody<Sc0x62_0x63::CCmdCodec, Sc0x62_0x63::tagDataReply>()), hex("00000000"));
}

// ---- handlers ---------------------------------------------------------------

struct SeenNetState {
  uint64_t u64Uin;
  uint16_t wState;
  uint32_t dwValue;
};

class NetStateSink : public Sc0x2D_0x2E::IUserNetStateSink {
 public:
  // Copies the values out of each entry, because the reference that GetObject gives is released
  // before the next turn. A failed ASSERT leaves the method early, so a call is recorded only
  // after each of its entries had the expected type.
  void OnUserNetStateNotify(bi_array* states) override {
    std::vector<SeenNetState> seen;
    for (int32_t i = 0; i < states->GetCount(); ++i) {
      bi_object* object = nullptr;
      ASSERT_TRUE(states->GetObject(i, &object));
      auto* state = dynamic_cast<tagAVGUserNetState*>(object);
      ASSERT_NE(state, nullptr);
      seen.push_back({state->u64Uin, state->wState, state->dwValue});
      object->Release();
    }
    calls.push_back(seen);
  }
  // One inner list per notification: calls.size() counts the notifications, calls[0].size() the
  // entries of the first.
  std::vector<std::vector<SeenNetState>> calls;
};

class KickOutSink : public Sc0x62_0x63::IServerKickOutSink {
 public:
  void OnServerKickOut(uint8_t clientType) override { kicks.push_back(clientType); }
  std::vector<uint8_t> kicks;
};

class PushHandlerTest : public ::testing::Test {
 protected:
  // gtest builds a new fixture for each test, so the replies counted in a test come from that
  // test's own pushes.
  roomcmdtest::HeldProcessor held_;
};

TEST_F(PushHandlerTest, NetStateWithNoEntriesCallsNoSinkAndIsStillAnswered) {
  auto* handler = new Sc0x2D_0x2E::CScPushHandler();
  auto* sink = new NetStateSink();
  handler->SetSink(sink);
  handler->SetProcessorProxy(held_.proxy);
  // Count 0 and a last u32. The sink is already set here, so its empty list of calls shows that
  // the handler skips it for an empty push, not that there was none to call.
  tagScPushPacketRecv* empty = roomcmdtest::newPush(0x2D, hex("0000 00000000"));
  EXPECT_TRUE(handler->OnRecvScPush(empty));
  EXPECT_TRUE(sink->calls.empty());
  tagScPushPacketRecv* two = roomcmdtest::newPush(
      0x2D, hex("0002 0000000000002711 0001 00000005 0000000000002712 0002 00000006 00000000"));
  EXPECT_TRUE(handler->OnRecvScPush(two));
  ASSERT_EQ(sink->calls.size(), 1u);
  ASSERT_EQ(sink->calls[0].size(), 2u);
  EXPECT_EQ(sink->calls[0][0].u64Uin, 10001u);
  EXPECT_EQ(sink->calls[0][0].wState, 1u);
  EXPECT_EQ(sink->calls[0][0].dwValue, 5u);
  EXPECT_EQ(sink->calls[0][1].u64Uin, 10002u);
  EXPECT_EQ(sink->calls[0][1].dwValue, 6u);
  // One reply for each push, the empty one included. Each goes out under 0x2E, the number after
  // the push's own 0x2D.
  ASSERT_EQ(held_.processor->pushReplies.size(), 2u);
  for (const auto& reply : held_.processor->pushReplies) {
    EXPECT_EQ(reply.subCmd, 0x2E);
    EXPECT_EQ(reply.result, 1u);
    EXPECT_EQ(reply.body, hex("00000000"));
  }
  // Without a push or a record there is nothing to handle, and the handler says so by returning
  // false.
  EXPECT_FALSE(handler->HandleRecvData(nullptr, nullptr));
  empty->Release();
  two->Release();
  handler->Release();
  sink->Release();
}

TEST_F(PushHandlerTest, KickOutPassesTheClientTypeAndIsAnswered) {
  auto* handler = new Sc0x62_0x63::CScPushHandler();
  auto* sink = new KickOutSink();
  handler->SetProcessorProxy(held_.proxy);
  tagScPushPacketRecv* push = roomcmdtest::newPush(0x62, hex("00000001 0002 02 00000003"));
  EXPECT_TRUE(handler->OnRecvScPush(push)) << "without a sink the push is still answered";
  handler->SetSink(sink);
  // The same push object goes through the handler a second time, now with a sink. The sink
  // therefore sees one kick, with client type 2 from the third field, while two replies are
  // recorded.
  EXPECT_TRUE(handler->OnRecvScPush(push));
  EXPECT_EQ(sink->kicks, std::vector<uint8_t>{2});
  ASSERT_EQ(held_.processor->pushReplies.size(), 2u);
  EXPECT_EQ(held_.processor->pushReplies[1].subCmd, 0x63);
  EXPECT_EQ(held_.processor->pushReplies[1].body, hex("00000000"));
  push->Release();
  handler->Release();
  sink->Release();
}

}  // namespace roompush_test
