// The security push 0x60 / 0x61 against byte vectors worked out from its
// field table: the value the sink is told for each set of flags, the
// reply with and without a sink, and short bodies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RoomCmdTestSupport.h"
#include "RoomLogicTestSupport.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/AVGCmdPackets.h"
#include "avkit/platform_client/Mobile/AVGSDK/RoomLogic/Sc0x60_0x61.h"

namespace securityset_test {

using roomtest::Bytes;
using roomtest::hex;

// Values are kept in call order, so a test can match each push to what it produced and also see a
// missing or extra call.
class SecuritySink : public Sc0x60_0x61::IGroupVideoSecuritySetNotifySink {
 public:
  void OnNotify(uint8_t value) override { values.push_back(value); }
  std::vector<uint8_t> values;
};

class SecuritySetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    handler_ = new Sc0x60_0x61::CScPushHandler();
    // Replies leave through this proxy, so it is set before a test gives its first push.
    // held_.processor then keeps them in pushReplies.
    handler_->SetProcessorProxy(held_.proxy);
    sink_ = new SecuritySink();
  }
  void TearDown() override {
    // The handler goes first, so the sink it may have been given is still alive while the handler
    // is torn down.
    handler_->Release();
    sink_->Release();
  }
  // Wraps the body in a 0x60 push, expects the handler to report it as handled, and drops the
  // test's own reference afterwards.
  void give(const Bytes& body) {
    tagScPushPacketRecv* push = roomcmdtest::newPush(0x60, body);
    EXPECT_TRUE(handler_->OnRecvScPush(push));
    push->Release();
  }
  roomcmdtest::HeldProcessor held_;
  Sc0x60_0x61::CScPushHandler* handler_ = nullptr;
  SecuritySink* sink_ = nullptr;
};

TEST_F(SecuritySetTest, TheSinkIsToldTheAndOfTheThreeFlagsAndEveryPushIsAnswered) {
  handler_->SetSink(sink_);
  struct Case {
    const char* flags;
    uint8_t value;
  };
  // The AND is bitwise and is not reduced to 0 or 1: 06 & 07 & 0E is 0110 & 0111 & 1110 = 0110, so
  // the sink gets 6. 01 & 02 & 01 share no bit and give 0, although each flag is nonzero.
  const Case cases[] = {{"01 01 01", 1}, {"01 02 01", 0}, {"03 03 01", 1}, {"06 07 0E", 6}, {"00 FF FF", 0}};
  // The fixed tail is a zero text length and a four-byte value of 0, which makes each body
  // complete.
  for (const Case& c : cases) give(hex(std::string(c.flags) + " 0000 00000000"));
  ASSERT_EQ(sink_->values.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(sink_->values[i], cases[i].value) << cases[i].flags;
  ASSERT_EQ(held_.processor->pushReplies.size(), std::size(cases));
  for (const auto& reply : held_.processor->pushReplies) {
    EXPECT_EQ(reply.subCmd, 0x61);
    // The reply is the same four zero bytes whatever the flags were.
    EXPECT_EQ(reply.body, hex("00000000"));
  }
}

TEST_F(SecuritySetTest, WithoutASinkThePushIsStillAnswered) {
  give(hex("01 01 01 0000 00000000"));
  ASSERT_EQ(held_.processor->pushReplies.size(), 1u);
  EXPECT_EQ(held_.processor->pushReplies[0].subCmd, 0x61);
  EXPECT_EQ(held_.processor->pushReplies[0].body, hex("00000000"));
  EXPECT_TRUE(sink_->values.empty());
}

TEST_F(SecuritySetTest, TheBodyReadsItsTextAndValueAndShortBodiesKeepWhatWasRead) {
  Sc0x60_0x61::CCmdCodec codec;
  struct Case {
    const char* body;
    uint8_t flags[3];
    std::u16string text;
    uint32_t value;
    int brokenLines;
  };
  // In the full body 0005 is the text length in big-endian order, the next five bytes spell hello,
  // and 0000002A is 42. The fourth body announces five text bytes but carries two, so the text
  // stays empty instead of holding a part.
  const Case cases[] = {
      {"01 02 03 0005 68656C6C6F 0000002A", {1, 2, 3}, u"hello", 42, 0},
      {"01 01 01", {1, 1, 1}, u"", 0, 5},
      {"01 01 01 0000", {1, 1, 1}, u"", 0, 5},
      {"01 01 01 0005 6865", {1, 1, 1}, u"", 0, 5},
      {"01", {1, 0, 0}, u"", 0, 5},
  };
  for (const Case& c : cases) {
    xptest::LogCapture capture;
    const Bytes body = hex(c.body);
    Sc0x60_0x61::tagDataRecv* recv = nullptr;
    // Decode succeeds for a cut body too; only the log lines counted below tell it from a full
    // one.
    ASSERT_TRUE(codec.Decode(body.data(), static_cast<uint32_t>(body.size()), &recv, nullptr)) << c.body;
    EXPECT_EQ(recv->cFlag1, c.flags[0]) << c.body;
    EXPECT_EQ(recv->cFlag2, c.flags[1]) << c.body;
    EXPECT_EQ(recv->cFlag3, c.flags[2]) << c.body;
    EXPECT_EQ(std::u16string(recv->strText.GetStr(), recv->strText.GetLength()), c.text) << c.body;
    EXPECT_EQ(recv->dwValue, c.value) << c.body;
    EXPECT_EQ(roomtest::brokenCodecLines(capture), c.brokenLines) << c.body;
    recv->Release();
  }
  // A three-byte body is still handled and answered.
  handler_->SetSink(sink_);
  give(hex("01 01 01"));
  EXPECT_EQ(sink_->values, std::vector<uint8_t>{1});
  // The direct Decode calls above bypass the handler, so the single reply belongs to this push.
  EXPECT_EQ(held_.processor->pushReplies.size(), 1u);
  auto* reply = new Sc0x60_0x61::tagDataReply();
  // A null record is refused, and the reply record still has to be released here.
  EXPECT_FALSE(handler_->HandleRecvData(nullptr, reply));
  reply->Release();
}

}  // namespace securityset_test
