// The transfer envelope against vectors written out by hand from its
// layout tables, and the reading of the inner request's command.
#include <gtest/gtest.h>

#include <string>

#include "im_oidb.pb.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_NalvyTranSdk.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_TranEnvelope.h"
#include "tests/imkit/imcore/src/pbgen/WireBytes.h"

namespace {

using improto_test::bytesFromHex;

std::string Key16() { return bytesFromHex("000102030405060708090a0b0c0d0e0f"); }
std::string PublicKey25() { return bytesFromHex("02" + std::string(48, 'e')); }

Nalvo64_TranRequestEnvelope PlainRequest() {
  Nalvo64_TranRequestEnvelope e;
  e.clientVersion = 8001;
  e.pubNo = 0;
  e.clientType = 1;
  e.appid = 0x01020304;
  e.role = 6269;
  e.form = Nalvo64_TranRequestEnvelope::kFormPlain;
  e.key = Key16();
  e.cipheredBody = bytesFromHex("aabbcc");
  return e;
}

TEST(TranEnvelope, PlainRequestBytes) {
  const std::string expected = bytesFromHex(
      "01"                                   // version
      "00001f41" "00000000" "00000001"       // client version 8001, public number, type
      "01020304" "187d"                      // appid, role 6269
      "00" "10" "000102030405060708090a0b0c0d0e0f"  // plain, the body key
      "0003" "aabbcc"                        // ciphered body
      "00");                                 // no records
  EXPECT_EQ(PlainRequest().encode(), expected);
  auto back = Nalvo64_TranRequestEnvelope::decode(expected);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->clientVersion, 8001u);
  EXPECT_EQ(back->role, 6269);
  EXPECT_EQ(back->key, Key16());
  EXPECT_EQ(back->cipheredBody, bytesFromHex("aabbcc"));
  EXPECT_TRUE(back->records.empty());
}

TEST(TranEnvelope, KeyAgreementRequestWithTheSignatureRecord) {
  Nalvo64_TranRequestEnvelope e = PlainRequest();
  e.form = Nalvo64_TranRequestEnvelope::kFormKeyAgreement;
  e.role = 5513;
  e.key = PublicKey25();
  e.records.push_back({0x172, "sig"});
  const std::string expected = bytesFromHex(
      "01" "00001f41" "00000000" "00000001" "01020304" "1589"
      "01" "19" "02eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee"
      "0003" "aabbcc"
      "01" "0172" "0003" "736967");
  EXPECT_EQ(e.encode(), expected);
  auto back = Nalvo64_TranRequestEnvelope::decode(expected);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->form, Nalvo64_TranRequestEnvelope::kFormKeyAgreement);
  EXPECT_EQ(back->key, PublicKey25());
  ASSERT_EQ(back->records.size(), 1u);
  EXPECT_EQ(back->records[0], (Nalvo64_TranRecord{0x172, "sig"}));
}

TEST(TranEnvelope, ReplyBytes) {
  Nalvo64_TranReplyEnvelope reply;
  reply.code = 180;
  reply.cipheredBody = bytesFromHex("dead");
  reply.records.push_back({0x172, "Z"});
  const std::string expected = bytesFromHex("01" "000000b4" "0002" "dead" "01" "0172" "0001" "5a");
  EXPECT_EQ(reply.encode(), expected);
  auto back = Nalvo64_TranReplyEnvelope::decode(expected);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->code, 180u);
  EXPECT_EQ(back->cipheredBody, bytesFromHex("dead"));
  EXPECT_EQ(back->record(0x172), "Z");
  EXPECT_FALSE(back->record(0x173));
  // A reply without body or records.
  EXPECT_EQ(Nalvo64_TranReplyEnvelope{}.encode(), bytesFromHex("01" "00000000" "0000" "00"));
}

TEST(TranEnvelope, OnlyWholeEnvelopesOfThisVersionRead) {
  const std::string request = *PlainRequest().encode();
  const std::string reply = bytesFromHex("01" "00000000" "0002" "dead" "00");
  struct Case {
    const char* name;
    std::string request;
    std::string reply;
  } cases[] = {
      {"one byte short", request.substr(0, request.size() - 1), reply.substr(0, reply.size() - 1)},
      {"one byte over", request + "x", reply + "x"},
      {"other version", "\x02" + request.substr(1), "\x02" + reply.substr(1)},
      {"empty", "", ""},
      // The body's length names more bytes than follow.
      {"length past the end", request.substr(0, 37) + bytesFromHex("ffff"), bytesFromHex("01" "00000000" "0009" "dead" "00")},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Nalvo64_TranRequestEnvelope::decode(c.request)) << c.name;
    EXPECT_FALSE(Nalvo64_TranReplyEnvelope::decode(c.reply)) << c.name;
  }
}

TEST(TranEnvelope, FieldsThatDoNotFitTheirLengthAreRefused) {
  Nalvo64_TranRequestEnvelope e = PlainRequest();
  e.cipheredBody.assign(65536, 'x');
  EXPECT_FALSE(e.encode());
  e.cipheredBody.assign(65535, 'x');
  EXPECT_TRUE(e.encode());
  e.key.assign(256, 'k');
  EXPECT_FALSE(e.encode());
}

TEST(TranEnvelope, BodiesSealUnderTheKitsTeaAndOpenOnlyUnderTheirKey) {
  const std::string body("inner\0request", 13);
  auto sealed = Nalvo64_TranSeal(body, Key16());
  ASSERT_TRUE(sealed);
  EXPECT_EQ(sealed->size(), 24u);  // 13 + 10 raised to a multiple of 8
  EXPECT_EQ(Nalvo64_TranOpen(*sealed, Key16()), body);
  std::string other = Key16();
  other[0] = 'x';
  EXPECT_FALSE(Nalvo64_TranOpen(*sealed, other));
  EXPECT_FALSE(Nalvo64_TranSeal(body, "short"));
  EXPECT_FALSE(Nalvo64_TranOpen(*sealed, "short"));
}

// "(", head length, body length, head, body, ")".
std::string EnvelopeOidbFrame(uint32_t command, const std::string& body = "\x08\x01") {
  corvane::im::oidb::OIDBHead head;
  head.set_uint32_command(command);
  head.set_uint32_service_type(2);
  const std::string h = head.SerializeAsString();
  std::string out = "(";
  for (uint32_t n : {uint32_t(h.size()), uint32_t(body.size())}) {
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<char>(n >> (8 * i)));
  }
  return out + h + body + ")";
}

// 2, length, version 1, command, 4 and four reserved zeros, body, 3.
std::string RegisterFrame(uint16_t command, const std::string& body = "\x01\x02") {
  const size_t length = body.size() + 13;
  std::string out;
  out.push_back(2);
  out.push_back(static_cast<char>(length >> 8));
  out.push_back(static_cast<char>(length));
  out += std::string("\x00\x01", 2);
  out.push_back(static_cast<char>(command >> 8));
  out.push_back(static_cast<char>(command));
  out += std::string("\x04\x00\x00\x00\x00", 5);
  return out + body + "\x03";
}

TEST(TranEnvelope, InnerCommandsThatCarryACredential) {
  EXPECT_EQ(Nalvo64_OidbFrameCommand(EnvelopeOidbFrame(0xa0b)), 0xa0bu);
  EXPECT_EQ(Nalvo64_RegisterFrameCommand(RegisterFrame(0x76)), 0x76u);
  std::string shortFrame = EnvelopeOidbFrame(0xa0b);
  shortFrame.erase(shortFrame.size() - 2, 1);
  std::string longFrame = EnvelopeOidbFrame(0xa0b);
  longFrame.insert(longFrame.size() - 1, "x");
  std::string badRegLength = RegisterFrame(0x26);
  badRegLength[2] = static_cast<char>(badRegLength[2] + 1);
  struct Case {
    const char* name;
    std::string data;
    bool credential;
  } cases[] = {
      {"ticket exchange", EnvelopeOidbFrame(0xa0b), true},
      {"bind", EnvelopeOidbFrame(0x601), true},
      {"query", EnvelopeOidbFrame(0x602), false},
      {"access token", EnvelopeOidbFrame(0x483), false},
      {"sms commit", RegisterFrame(0x26), true},
      {"password registration commit", RegisterFrame(0x36), true},
      {"password reset commit", RegisterFrame(0x43), true},
      {"string account commit", RegisterFrame(0x66), true},
      {"guest registration", RegisterFrame(0x76), true},
      {"ask for a code", RegisterFrame(0x21), false},
      {"verify a code", RegisterFrame(0x25), false},
      {"string account register", RegisterFrame(0x61), false},
      {"oidb frame one byte short", shortFrame, false},
      {"oidb frame one byte long", longFrame, false},
      {"registration length off", badRegLength, false},
      {"neither frame", "plain bytes", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Nalvo64_NalvyTranSdk::carriesCredential(c.data), c.credential) << c.name;
  }
}

}  // namespace
