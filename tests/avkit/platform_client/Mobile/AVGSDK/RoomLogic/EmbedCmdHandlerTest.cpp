#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "RoomCmdTestSupport.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomCmdJobs.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGRoomPushHandlers.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/EmbedCmdHandler.h"

namespace embedcmd_test {

using roomtest::Bytes;
using roomtest::hex;

struct EmbedCase {
  const char* name;
  uint16_t subCmd;
  std::function<void(CEmbedCmdHandler&)> send;
  const char* body;
};

// The own id is roomtest::kUin (01 02 ... 08); the member id 0x0A0B0C0D0E0F1011.
constexpr uint64_t kMember = 0x0A0B0C0D0E0F1011ull;
#define EMBED_OWN "01 02 03 04 05 06 07 08"
#define EMBED_ID "0A 0B 0C 0D 0E 0F 10 11"

const EmbedCase kEmbedCases[] = {
    {"SubCmd1", 1, [](CEmbedCmdHandler& h) { h.SendSubCmd1(5); },
     EMBED_OWN " 01 00000001 0000000000000005"},
    {"SubCmd2Empty", 2, [](CEmbedCmdHandler& h) { h.SendSubCmd2(kMember, ""); }, EMBED_ID " 00"},
    {"SubCmd2Text", 2, [](CEmbedCmdHandler& h) { h.SendSubCmd2(kMember, "hi"); }, EMBED_ID " 02 6869"},
    {"SubCmd3", 3, [](CEmbedCmdHandler& h) { h.SendSubCmd3(kMember, 7, 0x01020304); },
     EMBED_ID " 07 01020304"},
    {"SubCmd4", 4, [](CEmbedCmdHandler& h) { h.SendSubCmd4(9, 0xA0B0C0D0); }, EMBED_OWN " 09 A0B0C0D0"},
    {"SubCmd6", 6, [](CEmbedCmdHandler& h) { h.SendSubCmd6(kMember, 0xEE); }, EMBED_ID " EE"},
    {"SubCmd7", 7, [](CEmbedCmdHandler& h) { h.SendSubCmd7(kMember, 1, 2); }, EMBED_ID " 01 00000002"},
    {"SubCmd8", 8, [](CEmbedCmdHandler& h) { h.SendSubCmd8(kMember, 3, 4); }, EMBED_ID " 03 00000004"},
    {"SubCmd9Kind1", 9, [](CEmbedCmdHandler& h) { h.SendSubCmd9Kind1(kMember, 0x55); },
     EMBED_ID " 01 0000 00000055"},
    {"SubCmd9Kind2Empty", 9, [](CEmbedCmdHandler& h) { h.SendSubCmd9Kind2(kMember, "abc", 0, 0x66); },
     EMBED_ID " 02 0000 00000066 01"},
    {"SubCmd9Kind2Text", 9, [](CEmbedCmdHandler& h) { h.SendSubCmd9Kind2(kMember, "abcdef", 3, 0x66); },
     EMBED_ID " 02 0003 616263 00000066 01"},
    // The copy is cut at its first zero byte.
    {"SubCmd9Kind3CutAtZero", 9,
     [](CEmbedCmdHandler& h) { h.SendSubCmd9Kind3(kMember, std::string("ab\0cd", 5).data(), 5, 1); },
     EMBED_ID " 03 0002 6162 00000001"},
    {"SubCmd9Kind4", 9, [](CEmbedCmdHandler& h) { h.SendSubCmd9Kind4(kMember, 0x77); },
     EMBED_ID " 04 0000 00000077"},
    {"SubCmd11Set", 11, [](CEmbedCmdHandler& h) { h.SendSubCmd11(kMember, true, 8); },
     EMBED_ID " 01 0000 00000008"},
    {"SubCmd11Clear", 11, [](CEmbedCmdHandler& h) { h.SendSubCmd11(kMember, false, 8); },
     EMBED_ID " 00 0000 00000008"},
    {"SubCmd13", 13, [](CEmbedCmdHandler& h) { h.SendSubCmd13(kMember, 1, 2, 0x0304); },
     EMBED_ID " 01 02 0304 00000000"},
};

class EmbedCmdBodyTest : public ::testing::TestWithParam<EmbedCase> {};

TEST_P(EmbedCmdBodyTest, HandsTheJobTheSubCommandAndItsExactBody) {
  roomtest::setRoomEnv();
  CEmbedCmdHandler handler;
  GetParam().send(handler);
  const std::vector<tagPendingCall> asked = handler.GetCmdJob()->Asked();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].strOperation, "SendEmbedCmd");
  ASSERT_FALSE(asked[0].values.empty());
  EXPECT_EQ(asked[0].values[0], GetParam().subCmd);
  EXPECT_EQ(Bytes(asked[0].bytes.begin(), asked[0].bytes.end()), hex(GetParam().body));
}

INSTANTIATE_TEST_SUITE_P(Bodies, EmbedCmdBodyTest, ::testing::ValuesIn(kEmbedCases),
                         [](const ::testing::TestParamInfo<EmbedCase>& info) { return info.param.name; });

TEST(EmbedCmdHandlerTest, ProcessorReachesBothJobsAndUndecodedPushIsNotAnswered) {
  roomcmdtest::HeldProcessor held;
  CEmbedCmdHandler handler;
  handler.SetCsProcessor(held.proxy);
  EXPECT_EQ(handler.GetCmdJob()->GetProcessorProxy(), held.proxy);
  EXPECT_EQ(handler.GetPushJob()->GetProcessorProxy(), held.proxy);
  EXPECT_EQ(handler.GetSender(), &handler);

  tagScPushPacketRecv* push = roomcmdtest::newPush(0x64, hex("00 01 02"));
  EXPECT_FALSE(handler.OnRecvEmbedPush(push));
  EXPECT_TRUE(handler.GetPushJob()->Asked().empty());
  EXPECT_TRUE(held.processor->pushReplies.empty());
  push->Release();
  EXPECT_FALSE(handler.OnRecvEmbedPush(nullptr));
  handler.SetCsProcessor(nullptr);
}

TEST(EmbedCmdHandlerTest, ATextPastItsLengthFieldIsNotSent) {
  CEmbedCmdHandler handler;
  const std::string longText(256, 'a');
  EXPECT_FALSE(handler.SendSubCmd2(kMember, longText.c_str()));
  EXPECT_TRUE(handler.GetCmdJob()->Asked().empty());
  const std::string veryLong(65536, 'b');
  EXPECT_FALSE(handler.SendSubCmd9Kind3(kMember, veryLong.data(), static_cast<uint32_t>(veryLong.size()), 1));
  EXPECT_TRUE(handler.GetCmdJob()->Asked().empty());
  // 255 bytes still fit.
  handler.SendSubCmd2(kMember, std::string(255, 'c').c_str());
  ASSERT_EQ(handler.GetCmdJob()->Asked().size(), 1u);
  EXPECT_EQ(handler.GetCmdJob()->Asked()[0].bytes.size(), 8u + 1u + 255u);
}

TEST(EmbedCmdHandlerTest, SinkGoesToThePushJob) {
  auto* sink = new IEmbedCmdSink();
  CEmbedCmdHandler handler;
  handler.SetPushSink(sink);
  EXPECT_EQ(handler.GetPushJob()->GetSink(), sink);
  handler.SetPushSink(nullptr);
  EXPECT_EQ(handler.GetPushJob()->GetSink(), nullptr);
  sink->Release();
}

}  // namespace embedcmd_test
