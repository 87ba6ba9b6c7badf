// The room server's scripted answers per request sub-command, a push
// written several times and raw frames, read byte by byte by a raw client.
#include <gtest/gtest.h>

#include "tests/testnet/avserver/AvServerTestSupport.h"

namespace avscripttest {

using avtest::AvServerTest;
using avtest::Writer;

TEST_F(AvServerTest, AScriptedSubCommandIsAnsweredWithItsReplyResultTextBodyAndSequenceHighBits) {
  avtest::Member m = Join(server_, 4001, 91);
  testnet::AvScript script;
  script.replySubCmd = 0x70;
  script.result = 5;
  script.text = "busy";
  script.body = "\x01\x02\x03";
  // The script supplies the upper 16 bits of the reply's sequence and the request the lower ones:
  // 0x0001 over 0x2345 gives the 0x12345 expected below.
  script.seqHigh = 0x0001;
  server_.setScript(0x61, script);
  ASSERT_TRUE(m.client->send(avtest::kitRequest(0x2345, 0x61, m.uin, m.roomId, m.roomWord, m.key, "x")));
  const auto frame = m.client->recvSub(0x70);
  ASSERT_TRUE(frame);
  // The length field counts the whole frame, first and last byte included: 1 + 2 + 4 + 2 + 8 + 4 +
  // 2 + 4 + 3 + 1 = 31.
  const std::string expected = Writer()
                                   .u8(0x02)
                                   .u16(31)
                                   .u32(0x12345)
                                   .u16(0x70)
                                   .u64(4001)
                                   .u32(5)
                                   .u16(4)
                                   .raw("busy")
                                   .raw("\x01\x02\x03")
                                   .u8(0x03)
                                   .take();
  EXPECT_EQ(*frame, expected);

  // A script without a reply sub-command answers with the request's + 1;
  // the server's own answer comes back once the scripts are cleared.
  server_.setScript(testnet::kAvMicChange, testnet::AvScript{});
  auto scripted = Ask(m, testnet::kAvMicChange, "");
  ASSERT_TRUE(scripted);
  EXPECT_EQ(scripted->result, 0u);
  EXPECT_EQ(scripted->body, "");
  server_.clearScripts();
  auto own = Ask(m, testnet::kAvMicChange, "");
  ASSERT_TRUE(own);
  // These six zero bytes tell the server's own answer from the scripted one, whose body was empty.
  EXPECT_EQ(own->body, Writer().u32(0).u16(0).take());

  // Scripts serve admitted members only.
  server_.setScript(0x61, script);
  // The room word is off by one, so the sender does not pass as the member. The refusal comes
  // under 0x61 + 1 = 0x62, not under the script's 0x70.
  ASSERT_TRUE(m.client->send(avtest::kitRequest(7, 0x61, m.uin, m.roomId, m.roomWord + 1, m.key, "")));
  const auto refused = m.client->recvSub(0x62);
  ASSERT_TRUE(refused);
  EXPECT_EQ(avtest::kitReply(*refused).result, testnet::kAvRefusedNotMember);
}

TEST_F(AvServerTest, ARepeatedPushKeepsItsSequenceAndRawFramesGoOutAsTheyStand) {
  avtest::Member m = Join(server_, 4002, 92);
  ASSERT_TRUE(server_.pushRepeated(m.uin, 0x5B, "abc", 2));
  const auto first = m.client->recvSub(0x5B);
  const auto second = m.client->recvSub(0x5B);
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  EXPECT_EQ(*first, *second);
  EXPECT_EQ(avtest::kitPush(*first).seq, avtest::kitPush(*second).seq);

  // Bytes 1 and 2 say 0x000A = 10, the true size of 3 + 7 bytes. The client cuts TCP frames by
  // that length, so a larger value would leave recv waiting. The explicit 3 keeps the zero byte,
  // where a plain C string would end.
  const std::string raw = std::string("\x02\x00\x0A", 3) + std::string(7, '\x05');
  ASSERT_TRUE(server_.sendRaw(m.uin, raw));
  const auto got = m.client->recv();
  ASSERT_TRUE(got);
  EXPECT_EQ(*got, raw);
  // Nobody joined as 9999, so this call and the next have no client to write to and report false.
  EXPECT_FALSE(server_.sendRaw(9999, raw));
  EXPECT_FALSE(server_.pushRepeated(9999, 0x5B, "", 2));
}

}  // namespace avscripttest
