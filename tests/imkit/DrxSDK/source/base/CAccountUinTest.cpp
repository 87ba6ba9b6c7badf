/*
 * Checks the byte layout of records and the values that new ones start with. A CIMSO record writes
 * itself to a CDRXBufStream and reads itself back, SerializeToString and ParseFromString do this
 * for whole strings, and CAccountUin adds its own length fields inside such a stream. The tests
 * build up from single values to CAccountUin, then turn to the request and response objects, which
 * are checked for defaults, setters and copies. The refused reads checked for it leave the stream
 * where it was, and a refused CAccountUin keeps its former values.
 */
#include <gtest/gtest.h>

#include <string>

#include "imkit/DrxSDK/source/base/CAccountUin.h"
#include "imkit/DrxSDK/source/base/CHttpRequestSO.h"
#include "imkit/DrxSDK/source/base/CHttpResponseSO.h"
#include "imkit/DrxSDK/source/base/CIMSO.h"
#include "imkit/DrxSDK/source/base/CNetworkRequestSO.h"
#include "imkit/DrxSDK/source/base/CNetworkResponseSO.h"
#include "platform/Clock.h"

namespace {

// Takes int so that values such as 0xff can be listed without narrowing errors; each is cut to one
// byte.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(char(v));
  return out;
}

// A record of one 32-bit value.
class OneValue : public CIMSO {
 public:
  void Encode(CDRXBufStream& stream) const override { stream.WriteUint32(value); }
  int32_t GetSize() const override { return 4; }
  bool Decode(CDRXBufStream& stream) override { return stream.ReadUint32(&value); }
  uint32_t value = 0;
};

TEST(CIMSO, ValuesAreLittleEndianAndShortInputFails) {
  OneValue four;
  four.value = 4;
  EXPECT_EQ(SerializeToString(four), Bytes({4, 0, 0, 0}));
  // Four different bytes make the order visible: the lowest, 4, must come first.
  four.value = 0x01020304;
  EXPECT_EQ(SerializeToString(four), Bytes({4, 3, 2, 1}));

  OneValue parsed;
  EXPECT_FALSE(ParseFromString(parsed, Bytes({1, 2, 3})));
  EXPECT_TRUE(ParseFromString(parsed, Bytes({1, 2, 3, 4})));
  EXPECT_EQ(parsed.value, 0x04030201u);
}

TEST(CDRXBufStream, ByteStringsAndFailedReads) {
  std::string buffer;
  CDRXBufStream writer(&buffer);
  writer.WriteString("ab");
  writer.WriteUint8(9);
  // Seven bytes are four for the length, two for "ab" and one for the 9. Writing moves the
  // position just as reading does.
  EXPECT_EQ(writer.pos, 7);
  EXPECT_EQ(buffer, Bytes({2, 0, 0, 0, 'a', 'b', 9}));

  CDRXBufStream reader(&buffer);
  std::string text;
  ASSERT_TRUE(reader.ReadString(&text));
  EXPECT_EQ(text, "ab");
  uint8_t byte = 0;
  ASSERT_TRUE(reader.ReadUint8(&byte));
  EXPECT_EQ(byte, 9);
  EXPECT_FALSE(reader.ReadUint8(&byte));
  EXPECT_EQ(reader.pos, 7) << "a failed read does not move";

  // Fewer than four bytes left: an empty string.
  std::string shortBuffer = Bytes({5, 0});
  CDRXBufStream shortReader(&shortBuffer);
  text = "x";
  // This counts as success and overwrites the old "x", so a caller cannot tell such a cut from a
  // real empty string by the result.
  EXPECT_TRUE(shortReader.ReadString(&text));
  EXPECT_EQ(text, "");

  // The first input promises three bytes but holds two; the second gives a length of -1. Both fail
  // after the length was read, so the position has to be put back to 0.
  for (const std::string& bad : {Bytes({3, 0, 0, 0, 'a', 'b'}), Bytes({0xff, 0xff, 0xff, 0xff})}) {
    std::string copy = bad;
    CDRXBufStream badReader(&copy);
    EXPECT_FALSE(badReader.ReadString(&text));
    EXPECT_EQ(badReader.pos, 0);
  }
  char out[2];
  CDRXBufStream negative(&buffer);
  // The buffer has bytes left, so the negative count alone is the reason for the refusal.
  EXPECT_FALSE(negative.ReadBytes(out, -1));
}

TEST(CAccountUin, EncodesLittleEndianWithItsInnerLength) {
  const CAccountUin uin(20, "123");
  // The size is 4 for the total, 1 for the type, 4 for the inner length and 3 digits, 12 or 0x0C
  // in all. The total counts its own four bytes, so an empty uin still gives 9.
  EXPECT_EQ(uin.GetSize(), 12);
  EXPECT_EQ(SerializeToString(uin),
            Bytes({0x0C, 0, 0, 0, 0x14, 0x03, 0, 0, 0, 0x31, 0x32, 0x33}));
  const CAccountUin empty;
  EXPECT_EQ(empty.type, 20);
  EXPECT_EQ(empty.uin, "");
  EXPECT_EQ(SerializeToString(empty), Bytes({9, 0, 0, 0, 20, 0, 0, 0, 0}));

  // Starting from other values shows that decoding replaces both fields.
  CAccountUin parsed(0, "old");
  ASSERT_TRUE(ParseFromString(parsed, SerializeToString(uin)));
  EXPECT_EQ(parsed.type, 20);
  EXPECT_EQ(parsed.uin, "123");
}

// Both lengths have to agree with each other and with the bytes at hand. In the first case they
// agree, since 9 + 10 is 19 or 0x13, but the data ends after 12.
TEST(CAccountUin, RefusesLengthsThatDoNotMatch) {
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"inner length 10, three digits", Bytes({0x13, 0, 0, 0, 20, 10, 0, 0, 0, '1', '2', '3'})},
      {"total shorter than the fields", Bytes({0x0B, 0, 0, 0, 20, 3, 0, 0, 0, '1', '2', '3'})},
      {"total past the data", Bytes({0x0D, 0, 0, 0, 20, 3, 0, 0, 0, '1', '2', '3'})},
      {"negative inner length", Bytes({0x0C, 0, 0, 0, 20, 0xff, 0xff, 0xff, 0xff, '1', '2', '3'})},
      {"cut in the head", Bytes({0x0C, 0, 0, 0, 20, 3, 0})},
      {"nothing", ""},
  };
  for (const auto& c : cases) {
    // The object starts with values that no case contains, so a field written before the refusal
    // would show.
    CAccountUin parsed(7, "kept");
    EXPECT_FALSE(ParseFromString(parsed, c.bytes)) << c.name;
    EXPECT_EQ(parsed.type, 7) << c.name;
    EXPECT_EQ(parsed.uin, "kept") << c.name;
  }
}

TEST(CAccountUin, SkipsBytesItsTotalLengthCountsBeyondTheFields) {
  // The total of 14 covers the 12 bytes of the fields and the two extra ones, 0xAA and 0xBB. The
  // last byte, 0x77, already belongs to whatever follows.
  std::string bytes = Bytes({0x0E, 0, 0, 0, 20, 3, 0, 0, 0, '1', '2', '3', 0xAA, 0xBB, 0x77});
  CDRXBufStream stream(&bytes);
  CAccountUin parsed;
  ASSERT_TRUE(parsed.Decode(stream));
  EXPECT_EQ(parsed.uin, "123");
  EXPECT_EQ(stream.pos, 14) << "the next record starts after the counted bytes";
}

TEST(CNetworkRequestSO, DefaultsOfANewRequest) {
  // The manual clock is installed before the request is built, because the constructor takes
  // createTime from it. A running clock could pass into the next second before the comparison.
  auto clock = std::make_shared<plat::ManualClock>();
  plat::ScopedClock scoped(clock);
  const CNetworkRequestSO request;
  EXPECT_EQ(request.event.uin.type, 20);
  EXPECT_EQ(request.event.uin.uin, "");
  EXPECT_EQ(request.event.cmd, "");
  EXPECT_EQ(request.seq, 0);
  EXPECT_EQ(request.timeout, 30);
  EXPECT_EQ(request.retryTimeout, 30);
  EXPECT_EQ(request.answerFlag, 1);
  EXPECT_EQ(request.sendPriority, 50);
  EXPECT_EQ(request.resendNum, 0);
  EXPECT_EQ(request.isNotResend, 0);
  EXPECT_EQ(request.createTime, uint32_t(clock->unixMillis() / 1000));
  EXPECT_EQ(request.waitSeconds, 0);
  EXPECT_FALSE(request.needFullHead);
  EXPECT_EQ(request.totalLength, 0);
  EXPECT_EQ(request.sendTime, 0);
  EXPECT_EQ(request.recvTime, 0);
  EXPECT_FALSE(request.sentWhileConnected);

  const CNetworkResponseSO response;
  EXPECT_EQ(response.seq, 0);
  EXPECT_EQ(response.retCode, 0);
  EXPECT_EQ(response.errMsg, "");
  EXPECT_EQ(response.event.data, "");
}

TEST(CNetworkRequestSO, CopiesCarryEveryField) {
  CNetworkRequestSO request;
  request.event = CNetworkEvent("MessageSvc.PbSendMsg", CAccountUin(20, "10001"), "body");
  request.seq = 77;
  request.msgLogStr = "log";
  CNetworkRequestSO copy = request;
  // The original changes after the copy was made, so the copy must hold its own data.
  request.event.data = "changed";
  EXPECT_EQ(copy.event.cmd, "MessageSvc.PbSendMsg");
  EXPECT_EQ(copy.event.uin.uin, "10001");
  EXPECT_EQ(copy.event.data, "body");
  EXPECT_EQ(copy.seq, 77);
  EXPECT_EQ(copy.msgLogStr, "log");
}

TEST(CHttpRequestSO, DefaultsAndSetter) {
  CHttpRequestSO request;
  EXPECT_EQ(request.seq, 0);
  EXPECT_EQ(request.timeout, 30);
  // Host appears twice on purpose: a map would keep one of the two and lose the order.
  const CHttpRequestSO::Headers headers = {{"Host", "a"}, {"Accept", "*/*"}, {"Host", "b"}};
  request.SetRequest(1, "http://127.0.0.1/", headers, "payload");
  EXPECT_EQ(request.requestType, 1);
  EXPECT_EQ(request.url, "http://127.0.0.1/");
  EXPECT_EQ(request.headers, headers) << "pairs are kept in order, repeats included";
  EXPECT_EQ(request.body, "payload");

  const CHttpResponseSO response(5, -1, "extra", "data");
  EXPECT_EQ(response.seq, 5);
  EXPECT_EQ(response.errCode, -1);
  EXPECT_EQ(response.extra, "extra");
  EXPECT_EQ(response.data, "data");
}

}  // namespace
