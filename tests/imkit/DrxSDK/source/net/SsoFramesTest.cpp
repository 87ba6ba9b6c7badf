// The SSO frames against bytes worked out by hand from their wire orders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imkit/DrxSDK/source/net/CRequestBase.h"
#include "imkit/DrxSDK/source/net/CRequestContent.h"
#include "imkit/DrxSDK/source/net/CResponseBase.h"
#include "imkit/DrxSDK/source/net/CResponseContent.h"
#include "imkit/DrxSDK/source/net/SsoHeartbeat.h"
#include "tests/imkit/imcore/src/pbgen/WireBytes.h"

namespace {

using improto_test::bytesOf;

std::string hex(const std::string& s) {
  static const char* d = "0123456789abcdef";
  std::string out;
  for (unsigned char c : s) {
    out.push_back(d[c >> 4]);
    out.push_back(d[c & 15]);
    out.push_back(' ');
  }
  return out;
}

// Version 8, no encryption, empty ticket, account "123" of type 20, body "AB".
const std::string kRequestV8 = bytesOf({0x00, 0x00, 0x00, 0x17, 0x00, 0x00, 0x00, 0x08, 0x00,
                                      0x00, 0x00, 0x00, 0x04, 0x14, 0x00, 0x00, 0x00, 0x07,
                                      0x31, 0x32, 0x33, 0x41, 0x42});

TEST(CRequestBase, Version8WithEmptyTicketByteForByte) {
  CRequestBase frame;
  frame.setVersion(8);
  frame.setEncryptType(kSsoEncryptNone);
  frame.setUin(20, "123");
  frame.setBody("AB");
  EXPECT_EQ(frame.Size(), 18u + 0 + 3 + 2);
  EXPECT_EQ(hex(frame.Serialize()), hex(kRequestV8));

  CRequestBase back;
  ASSERT_TRUE(back.Parse(kRequestV8));
  EXPECT_EQ(back.version(), 8u);
  EXPECT_EQ(back.ticket(), "");
  EXPECT_EQ(back.uinType(), 20);
  EXPECT_EQ(back.uin(), "123");
  EXPECT_EQ(back.body(), "AB");
  EXPECT_EQ(back.Serialize(), kRequestV8);
}

TEST(CRequestBase, Version2000CarriesTheTicket) {
  const std::string golden =
      bytesOf({0x00, 0x00, 0x00, 0x16, 0x00, 0x00, 0x07, 0xD0, 0x01, 0x00, 0x00, 0x00, 0x06, 0x54,
             0x31, 0x00, 0x00, 0x00, 0x00, 0x05, 0x30, 0x78});
  CRequestBase frame;
  frame.setVersion(2000);
  frame.setEncryptType(kSsoEncryptSessionKey);
  frame.setTicket("T1");
  frame.setSeq(99);  // not written for this version
  frame.setUin(0, "0");
  frame.setBody("x");
  EXPECT_EQ(frame.Size(), 18u + 2 + 1 + 1);
  EXPECT_EQ(hex(frame.Serialize()), hex(golden));
  CRequestBase back;
  ASSERT_TRUE(back.Parse(golden));
  EXPECT_EQ(back.ticket(), "T1");
  EXPECT_EQ(back.encryptType(), kSsoEncryptSessionKey);
}

TEST(CRequestBase, OtherVersionsCarryTheSequenceNumber) {
  const std::string golden = bytesOf({0x00, 0x00, 0x00, 0x13, 0x00, 0x00, 0x00, 0x0A, 0x02, 0x01,
                                    0x02, 0x03, 0x04, 0x14, 0x00, 0x00, 0x00, 0x05, 0x39});
  CRequestBase frame;
  frame.setVersion(10);
  frame.setEncryptType(kSsoEncryptDefaultKey);
  frame.setTicket("ignored");
  frame.setSeq(0x01020304);
  frame.setUin(20, "9");
  EXPECT_EQ(hex(frame.Serialize()), hex(golden));
  CRequestBase back;
  ASSERT_TRUE(back.Parse(golden));
  EXPECT_EQ(back.seq(), 0x01020304);
  EXPECT_EQ(back.ticket(), "");
  EXPECT_EQ(back.body(), "");
}

// Head of 50 + 1 (A2) + 1 (command) + 0 (cookie) + 2 (device) + 0 (KSID) + 2
// (extra) = 56 bytes, then the data 00 00 00 04.
const std::string kContent = bytesOf({
    0x00, 0x00, 0x00, 0x38,  // head length 56
    0x00, 0x00, 0x00, 0x07,  // sequence
    0x00, 0x00, 0x05, 0x78,  // application id 1400
    0x00, 0x00, 0x00, 0x10,  // open application id 16
    0x01,                    // network type
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x05, 0x41,        // A2 "A"
    0x00, 0x00, 0x00, 0x05, 0x63,        // command "c"
    0x00, 0x00, 0x00, 0x04,              // cookie ""
    0x00, 0x00, 0x00, 0x06, 0x49, 0x4D,  // device "IM"
    0x00, 0x00, 0x00, 0x04,              // KSID ""
    0x00, 0x04, 0x7C, 0x78,              // extra "|x"
    0x00, 0x00, 0x00, 0x04,              // data
});

TEST(CRequestContent, HeadIsFiftyPlusTheSixStrings) {
  CRequestContent content(8, 16);
  content.setSeq(7);
  content.setAppId(1400);
  content.setNetType(1);
  content.setA2("A");
  content.setCmd("c");
  content.setImei("IM");
  content.setExtra("|x");
  content.setData(bytesOf({0, 0, 0, 4}));
  EXPECT_EQ(content.HeadLength(), 56u);
  EXPECT_EQ(hex(content.Serialize()), hex(kContent));

  CRequestContent back(2000, 0);
  ASSERT_TRUE(back.Parse(kContent));
  EXPECT_EQ(back.seq(), 7);
  EXPECT_EQ(back.appId(), 1400u);
  EXPECT_EQ(back.openAppId(), 16u);
  EXPECT_EQ(back.netType(), 1);
  EXPECT_EQ(back.a2(), "A");
  EXPECT_EQ(back.cmd(), "c");
  EXPECT_EQ(back.cookie(), "");
  EXPECT_EQ(back.imei(), "IM");
  EXPECT_EQ(back.ksid(), "");
  EXPECT_EQ(back.extra(), "|x");
  EXPECT_EQ(back.data(), bytesOf({0, 0, 0, 4}));
}

// Account "10001" (5 digits) and body "hello": total 14 + 5 + 5 = 24.
const std::string kResponse =
    bytesOf({0x00, 0x00, 0x00, 0x18, 0x00, 0x00, 0x07, 0xD0, 0x02, 0x14, 0x00, 0x00,
           0x00, 0x09, 0x31, 0x30, 0x30, 0x30, 0x31, 0x68, 0x65, 0x6C, 0x6C, 0x6F});

TEST(CResponseBase, BodyIsTotalLessFourteenLessTheAccount) {
  CResponseBase frame;
  ASSERT_TRUE(frame.Parse(kResponse));
  EXPECT_EQ(frame.version(), 2000u);
  EXPECT_EQ(frame.encryptType(), kSsoEncryptDefaultKey);
  EXPECT_EQ(frame.uinType(), 0x14);
  EXPECT_EQ(frame.uin(), "10001");
  EXPECT_EQ(frame.body(), "hello");
  EXPECT_EQ(frame.body().size(), 24u - 14 - 5);
  EXPECT_EQ(frame.Serialize(), kResponse);
}

// Sequence 7, return code -10000, no message, command "c", cookie "k",
// plain data "D": head 28 + 0 + 1 + 1 = 30.
const std::string kResponseContent = bytesOf({
    0x00, 0x00, 0x00, 0x1E, 0x00, 0x00, 0x00, 0x07, 0xFF, 0xFF, 0xD8, 0xF0,
    0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x05, 0x63, 0x00, 0x00, 0x00,
    0x05, 0x6B, 0x00, 0x00, 0x00, 0x00, 0x44,
});

TEST(CResponseContent, PlainContentByteForByte) {
  CResponseContent content;
  content.setSeq(7);
  content.setRetCode(-10000);
  content.setCmd("c");
  content.setCookie("k");
  content.setData("D");
  EXPECT_EQ(hex(content.Serialize()), hex(kResponseContent));
  CResponseContent back;
  ASSERT_TRUE(back.Parse(kResponseContent));
  EXPECT_EQ(back.seq(), 7);
  EXPECT_EQ(back.retCode(), -10000);
  EXPECT_EQ(back.errMsg(), "");
  EXPECT_EQ(back.cmd(), "c");
  EXPECT_EQ(back.cookie(), "k");
  EXPECT_EQ(back.data(), "D");
  EXPECT_FALSE(back.wasCompressed());
}

// Built from docs/wire/sso-frames.md: sequence 0x0A0B0C0D, return code 0,
// message "ok", command "x.y", empty cookie, flag 1, then the zlib stream of
// the text "a" (78 9C, deflate 4B 04 00, Adler-32 00 62 00 62).
TEST(CResponseContent, DecodesACompressedResponseFromTheDocument) {
  const std::string doc = bytesOf({
      0x00, 0x00, 0x00, 0x21,                          // head 28 + 2 + 3 + 0 = 33
      0x0A, 0x0B, 0x0C, 0x0D,                          // sequence
      0x00, 0x00, 0x00, 0x00,                          // return code
      0x00, 0x00, 0x00, 0x06, 0x6F, 0x6B,              // message "ok"
      0x00, 0x00, 0x00, 0x07, 0x78, 0x2E, 0x79,        // command "x.y"
      0x00, 0x00, 0x00, 0x04,                          // cookie ""
      0x00, 0x00, 0x00, 0x01,                          // compressed
      0x78, 0x9C, 0x4B, 0x04, 0x00, 0x00, 0x62, 0x00, 0x62,
  });
  CResponseContent content;
  ASSERT_TRUE(content.Parse(doc));
  EXPECT_EQ(content.seq(), 0x0A0B0C0D);
  EXPECT_EQ(content.errMsg(), "ok");
  EXPECT_EQ(content.cmd(), "x.y");
  EXPECT_EQ(content.data(), "a");
  EXPECT_TRUE(content.wasCompressed());
}

TEST(CResponseContent, CompressedRoundTrip) {
  CResponseContent content;
  content.setSeq(3);
  content.setCmd("MessageSvc.PbGetMsg");
  content.setData(std::string(5000, 'z') + "tail");
  const std::string wire = content.Serialize(true);
  EXPECT_LT(wire.size(), 200u);
  CResponseContent back;
  ASSERT_TRUE(back.Parse(wire));
  EXPECT_EQ(back.data(), content.data());
}

TEST(SsoHeartbeat, PlainFrameOfVersion2000) {
  HeartbeatParams params;
  params.seq = 77;
  params.appId = 1400;
  params.netType = 1;
  params.imei = "IM";
  params.extra = "|46000|I1";
  const std::string wire = BuildHeartbeatFrame(params);
  CRequestBase frame;
  ASSERT_TRUE(frame.Parse(wire));
  EXPECT_EQ(frame.version(), 2000u);
  EXPECT_EQ(frame.encryptType(), kSsoEncryptNone);
  EXPECT_EQ(frame.ticket(), "");
  EXPECT_EQ(frame.uinType(), 0);
  EXPECT_EQ(frame.uin(), "0");
  CRequestContent content(0, 0);
  ASSERT_TRUE(content.Parse(frame.body()));
  EXPECT_EQ(content.seq(), 77);
  EXPECT_EQ(content.appId(), 1400u);
  EXPECT_EQ(content.cmd(), "Heartbeat.Alive");
  EXPECT_EQ(content.imei(), "IM");
  EXPECT_EQ(content.extra(), "|46000|I1");
  EXPECT_EQ(content.data(), bytesOf({0, 0, 0, 4}));
  // The size rule of the outer frame: 18 + ticket + account + body.
  EXPECT_EQ(wire.size(), 18u + 0 + 1 + frame.body().size());

  CResponseContent answer;
  answer.setSeq(77);
  answer.setCmd("Heartbeat.Alive");
  CResponseBase reply;
  reply.setBody(answer.Serialize());
  CResponseContent read;
  ASSERT_TRUE(ParsePlainResponse(reply.Serialize(), &read));
  EXPECT_EQ(read.seq(), 77);
  reply.setEncryptType(kSsoEncryptDefaultKey);
  EXPECT_FALSE(ParsePlainResponse(reply.Serialize(), &read)) << "only plain answers";
}

// Inputs that must fail without reading past their end.
struct BadCase {
  const char* name;
  int frame;  // 0 request, 1 request content, 2 response, 3 response content
  std::string input;
};

std::string withTotal(std::string frame, uint32_t total) {
  for (int i = 0; i < 4; ++i) frame[i] = static_cast<char>((total >> (8 * (3 - i))) & 0xff);
  return frame;
}

std::string replaced(std::string s, size_t at, std::initializer_list<int> with) {
  for (int b : with) s[at++] = static_cast<char>(b);
  return s;
}

std::vector<BadCase> badCases() {
  std::vector<BadCase> cases = {
      {"RequestEmpty", 0, ""},
      {"RequestTotalOnly", 0, bytesOf({0, 0, 0, 4})},
      {"RequestTotalLongerThanData", 0, withTotal(kRequestV8, 24)},
      {"RequestTotalShorterThanData", 0, withTotal(kRequestV8, 22)},
      {"RequestTicketPrefixBelowItself", 0, replaced(kRequestV8, 9, {0, 0, 0, 3})},
      {"RequestTicketRunsPastEnd", 0, replaced(kRequestV8, 9, {0, 0, 0, 40})},
      {"RequestAccountRunsPastEnd", 0, replaced(kRequestV8, 14, {0, 0, 0, 10})},
      {"RequestAccountPrefixBelowItself", 0, replaced(kRequestV8, 14, {0, 0, 0, 2})},
      {"ContentHeadBelowFifty", 1, replaced(kContent, 0, {0, 0, 0, 49})},
      {"ContentHeadPastData", 1, replaced(kContent, 0, {0, 0, 0, 61})},
      {"ContentStringPastHead", 1, replaced(kContent, 0, {0, 0, 0, 55})},
      {"ContentStringsShortOfHead", 1, replaced(kContent, 0, {0, 0, 0, 57})},
      {"ContentPrefixBelowItself", 1, replaced(kContent, 28, {0, 0, 0, 1})},
      {"ContentExtraPrefixBelowItself", 1, replaced(kContent, 52, {0, 1})},
      {"ContentCut", 1, kContent.substr(0, 30)},
      {"ResponseTotalLongerThanData", 2, withTotal(kResponse, 25)},
      {"ResponseTotalShorterThanData", 2, withTotal(kResponse, 23)},
      {"ResponseAccountRunsPastEnd", 2, replaced(kResponse, 10, {0, 0, 0, 30})},
      {"ResponseAccountPrefixBelowItself", 2, replaced(kResponse, 10, {0, 0, 0, 3})},
      {"ResponseHeadOnly", 2, kResponse.substr(0, 9)},
      {"ResponseContentHeadBelowFixed", 3, replaced(kResponseContent, 0, {0, 0, 0, 27})},
      {"ResponseContentHeadPastData", 3, replaced(kResponseContent, 0, {0, 0, 0, 32})},
      {"ResponseContentStringPastHead", 3, replaced(kResponseContent, 16, {0, 0, 0, 9})},
      {"ResponseContentUnknownFlag", 3, replaced(kResponseContent, 26, {0, 0, 0, 2})},
      {"ResponseContentBadZlib", 3,
       replaced(kResponseContent, 26, {0, 0, 0, 1})},  // "D" is no zlib stream
      {"ResponseContentCut", 3, kResponseContent.substr(0, 12)},
  };
  return cases;
}

class SsoFrameRefused : public ::testing::TestWithParam<BadCase> {};

TEST_P(SsoFrameRefused, FailsToParse) {
  const BadCase& c = GetParam();
  // A copy on the heap of exactly the input's size, so that a read past the
  // end shows under the address sanitizer.
  std::vector<char> exact(c.input.begin(), c.input.end());
  const std::string_view view(exact.data(), exact.size());
  switch (c.frame) {
    case 0: EXPECT_FALSE(CRequestBase().Parse(view)); break;
    case 1: EXPECT_FALSE(CRequestContent(8, 0).Parse(view)); break;
    case 2: EXPECT_FALSE(CResponseBase().Parse(view)); break;
    default: EXPECT_FALSE(CResponseContent().Parse(view)); break;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SsoFrameRefused, ::testing::ValuesIn(badCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CResponseContent, ZlibWithTrailingBytesFails) {
  std::string doc = bytesOf({0x00, 0x00, 0x00, 0x1C, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0,
                           0, 4, 0, 0, 0, 4, 0, 0, 0, 1, 0x78, 0x9C, 0x4B, 0x04, 0x00, 0x00,
                           0x62, 0x00, 0x62});
  CResponseContent ok;
  ASSERT_TRUE(ok.Parse(doc));
  EXPECT_EQ(ok.data(), "a");
  CResponseContent trailing;
  EXPECT_FALSE(trailing.Parse(doc + "!"));
  CResponseContent cut;
  EXPECT_FALSE(cut.Parse(doc.substr(0, doc.size() - 1)));
}

}  // namespace
