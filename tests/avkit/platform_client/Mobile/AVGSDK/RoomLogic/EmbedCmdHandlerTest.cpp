/*
 * Checks the bytes that CEmbedCmdHandler and its command job hand to a processor that keeps each
 * request, and what the handler does with a command from the server. A table drives one test per
 * row: its lambda sends through the handler, and the kept request must equal the row's body behind
 * a type and length header. The other tests cover the length limits, the 0x64 push with its 0x65
 * answer, and two requests waiting together. Jobs, sinks, callbacks and pushes are made with their
 * own reference, so the tests release them by hand.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "RoomCmdTestSupport.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Cs0x73_0x74.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/EmbedCmdHandler.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x64_0x65.h"

namespace embedcmd_test {

using roomtest::Bytes;
using roomtest::hex;

// One table row: send makes the call, subCmd is the type expected in the header, and body is the
// expected hex without that header. The spaces in body only set the fields apart.
struct EmbedCase {
  const char* name;
  uint16_t subCmd;
  std::function<void(CEmbedCmdHandler&)> send;
  const char* body;
};

// The own id is roomtest::kUin (01 02 ... 08); the member id 0x0A0B0C0D0E0F1011.
constexpr uint64_t kMember = 0x0A0B0C0D0E0F1011ull;
// A macro rather than a constant, because adjacent literals are joined at compile time and the id
// becomes part of the row's hex string.
#define EMBED_OWN "01 02 03 04 05 06 07 08"
#define EMBED_ID "0A 0B 0C 0D 0E 0F 10 11"

// SubCmd1 and SubCmd4 start with the client's own id, the other rows with the member id passed in.
// Numbers have a fixed width, high byte first: SendSubCmd7(kMember, 1, 2) gives the id, 01 and
// 00000002. A text follows its length, which takes one byte in SubCmd2 and two in SubCmd9. The
// length argument decides how much is taken: "abcdef" with 3 is sent as 0003 616263.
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

// The request body the processor was handed: type, length, then the
// embedded body.
Bytes embedded(uint16_t type, const Bytes& body) {
  // Both header fields are 16 bits, high byte first. The SubCmd13 body has 8 + 1 + 1 + 2 + 4 = 16
  // bytes, so its header is 00 0D 00 10.
  Bytes out = {static_cast<uint8_t>(type >> 8), static_cast<uint8_t>(type & 0xFF),
               static_cast<uint8_t>(body.size() >> 8), static_cast<uint8_t>(body.size() & 0xFF)};
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

class EmbedCmdBodyTest : public ::testing::TestWithParam<EmbedCase> {};

// The outer command is 0x73 for every row; the sub-command number travels only inside the body, as
// the type in its header.
TEST_P(EmbedCmdBodyTest, SendsTheSubCommandWithItsExactBody) {
  // Rows beginning with EMBED_OWN expect the id of the room environment, so the environment is set
  // up before anything is sent.
  roomtest::setRoomEnv();
  roomcmdtest::HeldProcessor held;
  CEmbedCmdHandler handler;
  handler.SetCsProcessor(held.proxy);
  GetParam().send(handler);
  // An assertion that stops the test, since the next lines index the first request.
  ASSERT_EQ(held.processor->requests.size(), 1u);
  EXPECT_EQ(held.processor->requests[0].send->wSubCmdSend, 0x73);
  EXPECT_EQ(held.processor->requests[0].body, embedded(GetParam().subCmd, hex(GetParam().body)));
  // The handler lets go of the proxy while held is still alive.
  handler.SetCsProcessor(nullptr);
}

// The row's name becomes part of the test name, so names must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Bodies, EmbedCmdBodyTest, ::testing::ValuesIn(kEmbedCases),
                         [](const ::testing::TestParamInfo<EmbedCase>& info) { return info.param.name; });

// One SetCsProcessor call has to reach the command job and the push job alike. A null push is
// reported as not handled, and no reply goes out for it.
TEST(EmbedCmdHandlerTest, ProcessorReachesBothJobsAndAPushWithoutRecordIsNotAnswered) {
  roomcmdtest::HeldProcessor held;
  CEmbedCmdHandler handler;
  handler.SetCsProcessor(held.proxy);
  EXPECT_EQ(handler.GetCmdJob()->GetProcessorProxy(), held.proxy);
  EXPECT_EQ(handler.GetPushJob()->GetProcessorProxy(), held.proxy);
  EXPECT_EQ(handler.GetSender(), &handler);
  EXPECT_FALSE(handler.OnRecvEmbedPush(nullptr));
  EXPECT_TRUE(held.processor->pushReplies.empty());
  handler.SetCsProcessor(nullptr);
}

TEST(EmbedCmdHandlerTest, ATextPastItsLengthFieldIsNotSent) {
  roomcmdtest::HeldProcessor held;
  CEmbedCmdHandler handler;
  handler.SetCsProcessor(held.proxy);
  // SubCmd2 counts its text in one byte. 256 is one more than that byte can hold and would wrap to
  // 0, so the call must return false and send nothing.
  const std::string longText(256, 'a');
  EXPECT_FALSE(handler.SendSubCmd2(kMember, longText.c_str()));
  EXPECT_TRUE(held.processor->requests.empty());
  // The text of SubCmd9 has a 16-bit length, so the first size that no longer fits is 65536.
  const std::string veryLong(65536, 'b');
  EXPECT_FALSE(handler.SendSubCmd9Kind3(kMember, veryLong.data(), static_cast<uint32_t>(veryLong.size()), 1));
  EXPECT_TRUE(held.processor->requests.empty());
  // 255 bytes still fit.
  EXPECT_TRUE(handler.SendSubCmd2(kMember, std::string(255, 'c').c_str()));
  ASSERT_EQ(held.processor->requests.size(), 1u);
  // Header, member id, length byte and text: 268 bytes in all.
  EXPECT_EQ(held.processor->requests[0].body.size(), 4u + 8u + 1u + 255u);
  handler.SetCsProcessor(nullptr);
}

// Keeps what the push job hands over, for the test to compare afterwards.
class EmbedSink : public IEmbedCmdSink {
 public:
  void OnEmbedCmd(uint16_t type, const uint8_t* first, uint32_t firstLength, const uint8_t* second,
                  uint32_t secondLength) override {
    // The bytes are copied because the pointers are only relied on during the call. A length of
    // zero gives an empty range and so an empty Bytes.
    seen.push_back({type, Bytes(first, first + firstLength), Bytes(second, second + secondLength)});
  }
  struct Seen {
    uint16_t type;
    Bytes first;
    Bytes second;
  };
  std::vector<Seen> seen;
};

TEST(EmbedCmdHandlerTest, AServerCommandIsDecodedHandedToTheSinkAndAnsweredWithAZeroWord) {
  roomcmdtest::HeldProcessor held;
  CEmbedCmdHandler handler;
  handler.SetCsProcessor(held.proxy);
  // The test keeps this first reference until the end, which lets it read sink->seen even after
  // the handler has dropped the sink.
  auto* sink = new EmbedSink();
  handler.SetPushSink(sink);
  EXPECT_EQ(handler.GetPushJob()->GetSink().get(), sink);
  // The body is type 7, a first string of length 2 with AA BB, and a second string of length 0.
  tagScPushPacketRecv* push = roomcmdtest::newPush(0x64, hex("0007 0002 AABB 0000"));
  EXPECT_TRUE(handler.OnRecvEmbedPush(push));
  push->Release();
  ASSERT_EQ(sink->seen.size(), 1u);
  EXPECT_EQ(sink->seen[0].type, 7);
  EXPECT_EQ(sink->seen[0].first, hex("AABB"));
  EXPECT_TRUE(sink->seen[0].second.empty());
  ASSERT_EQ(held.processor->pushReplies.size(), 1u);
  EXPECT_EQ(held.processor->pushReplies[0].subCmd, 0x65);
  EXPECT_EQ(held.processor->pushReplies[0].result, 1u);
  // The answer's body is a single 32-bit zero, separate from the result value of 1 checked above.
  EXPECT_EQ(held.processor->pushReplies[0].body, hex("00000000"));

  // Without a sink (as the room runs) the command is still answered; a
  // body cut inside its first string leaves both strings empty.
  handler.SetPushSink(nullptr);
  EXPECT_EQ(handler.GetPushJob()->GetSink().get(), nullptr);
  push = roomcmdtest::newPush(0x64, hex("0003 0005 0102"));
  EXPECT_TRUE(handler.OnRecvEmbedPush(push));
  push->Release();
  // The count stays at one, which shows that the removed sink heard nothing of the second push,
  // while the reply count rose to two.
  EXPECT_EQ(sink->seen.size(), 1u);
  EXPECT_EQ(held.processor->pushReplies.size(), 2u);
  // No sink saw the second push, so the same bytes are decoded directly to look at the fields.
  Sc0x64_0x65::CCmdCodec codec;
  Sc0x64_0x65::tagDataRecv* recv = nullptr;
  const Bytes cut = hex("0003 0005 0102");
  // Decoding succeeds although the first string announces 5 bytes and only 2 follow. The type
  // stands before the break and is still read as 3.
  ASSERT_TRUE(codec.Decode(cut.data(), static_cast<uint32_t>(cut.size()), &recv, nullptr));
  EXPECT_EQ(recv->wType, 3);
  EXPECT_EQ(recv->bufFirst.GetSize(), 0u);
  EXPECT_EQ(recv->bufSecond.GetSize(), 0u);
  recv->Release();
  sink->Release();
  handler.SetCsProcessor(nullptr);
}

// ---- the embedded command job ------------------------------------------------------

class EmbedRecorder : public IAVEmbedCmdCallback {
 public:
  void OnCallback(int32_t result, uint16_t type, const uint8_t* body, uint32_t length,
                  Cs0x73_0x74::tagDataReply* reply) override {
    seen.push_back({result, type, Bytes(body, body + length), reply != nullptr});
  }
  struct Seen {
    int32_t result;
    uint16_t type;
    Bytes body;
    bool reply;
  };
  std::vector<Seen> seen;
};

TEST(EmbedCmdJobTest, ABodyGoesOutAfterItsTypeAndLength) {
  roomcmdtest::HeldProcessor held;
  auto* job = new Cs0x73_0x74::CCsCmdJob();
  job->SetProcessorProxy(held.proxy);
  CBIBuffer body;
  const Bytes nine = hex("010203040506070809");
  body.SetData(nine.data(), static_cast<uint32_t>(nine.size()));
  // Sending without a callback is allowed. The nine bytes show up as length 0009 behind type 0006.
  ASSERT_TRUE(job->SendEmbedCmd(6, body, nullptr));
  EXPECT_EQ(held.processor->requests[0].body, hex("0006 0009 010203040506070809"));
  EXPECT_EQ(held.processor->requests[0].send->wSubCmdReply, 0x74);
  EXPECT_EQ(held.processor->requests[0].send->dwTryCount, 10u);
  EXPECT_EQ(held.processor->requests[0].send->dwRetryInterval, 1000u);
  EXPECT_EQ(held.processor->requests[0].safe, 1);
  CBIBuffer empty;
  // Type 0 and an empty body are valid too and leave just the four header bytes.
  ASSERT_TRUE(job->SendEmbedCmd(0, empty, nullptr));
  EXPECT_EQ(held.processor->requests[1].body, hex("0000 0000"));
  // A body whose length does not fit its 16-bit field is refused.
  const Bytes big(65536, 0x5A);
  CBIBuffer tooLong;
  tooLong.SetData(big.data(), static_cast<uint32_t>(big.size()));
  EXPECT_FALSE(job->SendEmbedCmd(2, tooLong, nullptr));
  // The refused body left no request behind, so the next one sent has index 2.
  EXPECT_EQ(held.processor->requests.size(), 2u);
  // 65535 is the largest value of the 16-bit length field, so this body must still pass.
  const Bytes fits(65535, 0x5A);
  CBIBuffer longest;
  longest.SetData(fits.data(), static_cast<uint32_t>(fits.size()));
  ASSERT_TRUE(job->SendEmbedCmd(2, longest, nullptr));
  EXPECT_EQ(held.processor->requests[2].body.size(), 4u + 65535u);
  job->Release();
}

// Unlike the member list job, this job takes a second command while the first is unanswered. Each
// callback gets the type and body of its own request back, which lets one recorder serve both.
TEST(EmbedCmdJobTest, TwoCommandsWaitAtOnceAndEachResultCarriesItsOwnTypeAndBody) {
  roomcmdtest::HeldProcessor held;
  auto* job = new Cs0x73_0x74::CCsCmdJob();
  job->SetProcessorProxy(held.proxy);
  auto* recorder = new EmbedRecorder();
  CBIBuffer first;
  first.SetData("\x01\x02", 2);
  CBIBuffer second;
  second.SetData("\x03", 1);
  ASSERT_TRUE(job->SendEmbedCmd(4, first, recorder));
  ASSERT_TRUE(job->SendEmbedCmd(9, second, recorder));
  ASSERT_EQ(held.processor->requests.size(), 2u);
  const Bytes reply = hex("00000000 00000000");
  // Answers go to the oldest waiting request first: this one to type 4, the timeout below to type
  // 9.
  held.processor->answer(kCsCmdResultOk, &reply, 0);
  held.processor->answer(kCsCmdResultTimeout, nullptr);
  ASSERT_EQ(recorder->seen.size(), 2u);
  EXPECT_EQ(recorder->seen[0].result, kCsCmdResultOk);
  EXPECT_EQ(recorder->seen[0].type, 4);
  EXPECT_EQ(recorder->seen[0].body, hex("0102"));
  EXPECT_TRUE(recorder->seen[0].reply);
  EXPECT_EQ(recorder->seen[1].result, kCsCmdResultTimeout);
  EXPECT_EQ(recorder->seen[1].type, 9);
  EXPECT_EQ(recorder->seen[1].body, hex("03"));
  EXPECT_FALSE(recorder->seen[1].reply);
  EXPECT_EQ(job->GetCallback(), recorder) << "a reusable job keeps its callback";
  job->Release();
  recorder->Release();
}

}  // namespace embedcmd_test
