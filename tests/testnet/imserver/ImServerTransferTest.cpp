// The access point's login transfers: its key-agreement pair, the
// decompression of client keys and the share key, against values worked
// out apart from the code; and the transfer command read and answered over
// TCP.
#include <gtest/gtest.h>

#include "imkit/NalvoSDKForIOS/Nalvo64_TranEnvelope.h"
#include "imkit/NalvoSDKForIOS/Nalvo64_Functions.h"
#include "platform/BuildSettings.h"
#include "platform/Crypto.h"
#include "testnet/imserver/LoginServiceKey.h"
#include "tests/imkit/imcore/src/pbgen/WireBytes.h"
#include "tests/testnet/imserver/ImServerTestSupport.h"

namespace {

using testnet::LoginServiceKey;

// The vectors' hex digits as bytes.
std::string Hex(const std::string& hex) { return improto_test::bytesFromHex(hex); }

// The local server set's pair.
const char* kServicePublic =
    "0473247ede78afb83794f922e0695dc911f39a1b343327681193b8256c635dcaeb9b1f36d8162b3e61c9c7616f"
    "9071f2c0";
const char* kServicePrivate = "590ca8c1a2dc493607dc1483f333cd911d53fb3bbb9de7f3";

// Two client keys (y even, y odd), their uncompressed forms and the share
// keys they agree with the local pair.
struct ClientKey {
  const char* compressed;
  const char* uncompressed;
  const char* shareKey;
};
const ClientKey kClients[] = {
    {"02ecf506c5ced28f59e2cd0a508ba01560839a81dd9ef43ae6",
     "04ecf506c5ced28f59e2cd0a508ba01560839a81dd9ef43ae6ed6030416f792097b07049dff434972a6479506030"
     "2f15a4",
     "2c15d8f05061be7fdbcfb01032129e1c"},
    {"03d5cfbcca993f384a5eabc46b81a39a40cdd39ec2a6c44ee9",
     "04d5cfbcca993f384a5eabc46b81a39a40cdd39ec2a6c44ee9d2b873da35309b7dac745267c7da4467d42115d5ef"
     "d0922f",
     "4a46323d987f0e5888cb43644a5184cb"},
};

TEST(LoginServiceKey, TheLocalPairComesFromTheServerSet) {
  auto key = LoginServiceKey::fromSettings("local");
  ASSERT_TRUE(key);
  EXPECT_EQ(key->publicKey(), Hex(kServicePublic));
  EXPECT_FALSE(LoginServiceKey::fromSettings("nowhere"));
  // A public key that is not the private key's is refused.
  EXPECT_FALSE(LoginServiceKey::fromKeys(Hex(kServicePrivate), Hex(kClients[0].uncompressed)));
  EXPECT_FALSE(LoginServiceKey::fromKeys(Hex(kServicePrivate), Hex(kServicePublic).substr(1)));
}

TEST(LoginServiceKey, ClientKeysDecompressAndAgreeTheShareKey) {
  auto key = LoginServiceKey::fromKeys(Hex(kServicePrivate), Hex(kServicePublic));
  ASSERT_TRUE(key);
  for (const ClientKey& c : kClients) {
    EXPECT_EQ(LoginServiceKey::decompress(Hex(c.compressed)), Hex(c.uncompressed)) << c.compressed;
    EXPECT_EQ(key->shareKey(Hex(c.compressed)), Hex(c.shareKey)) << c.compressed;
  }
}

TEST(LoginServiceKey, WhatIsNotACompressedPointIsRefused) {
  const std::string good = Hex(kClients[0].compressed);
  struct Case {
    const char* name;
    std::string key;
  } cases[] = {
      {"uncompressed", Hex(kClients[0].uncompressed)},
      {"prefix 04", "\x04" + good.substr(1)},
      {"one byte short", good.substr(0, 24)},
      // x^3 + 3 is no square for x = 2.
      {"x on no point", Hex("02" + std::string(46, '0') + "02")},
      {"x beyond the field", Hex("02" + std::string(48, 'f'))},
  };
  auto key = LoginServiceKey::fromSettings("local");
  ASSERT_TRUE(key);
  for (const Case& c : cases) {
    EXPECT_FALSE(LoginServiceKey::decompress(c.key)) << c.name;
    EXPECT_FALSE(key->shareKey(c.key)) << c.name;
  }
}

class ImServerTransferTest : public ssotest::ServerTest {
 protected:

  Nalvo64_TranRequestEnvelope Envelope(const std::string& body, bool keyAgreement) {
    Nalvo64_TranRequestEnvelope e;
    e.clientVersion = 8001;
    e.clientType = 1;
    e.appid = 1400;
    e.role = 5513;
    e.form = keyAgreement ? Nalvo64_TranRequestEnvelope::kFormKeyAgreement
                          : Nalvo64_TranRequestEnvelope::kFormPlain;
    e.key = keyAgreement ? Hex(kClients[1].compressed) : std::string(16, 'b');
    e.cipheredBody = *Nalvo64_TranSeal(body, keyAgreement ? Hex(kClients[1].shareKey) : e.key);
    return e;
  }
  std::optional<Nalvo64_TranReplyEnvelope> Ask(const std::string& data,
                                               const std::string& command = testnet::kCmdTransEmp) {
    const auto reply = Exchange(command, data);
    if (!reply) return std::nullopt;
    return Nalvo64_TranReplyEnvelope::decode(reply->content.data());
  }

};

// 2, length, version 1, command 0x21, 4 and four zeros, one body byte, 3.
const std::string kAskCode("\x02\x00\x0e\x00\x01\x00\x21\x04\x00\x00\x00\x00\x07\x03", 14);
// The same frame of a command nothing answers.
const std::string kNoHandler("\x02\x00\x0e\x00\x01\x00\x99\x04\x00\x00\x00\x00\x07\x03", 14);

TEST_F(ImServerTransferTest, BodiesAreDecipheredRecordedAndAnsweredByTheirCommand) {
  server_.setTransferHandler(0x21, [](const testnet::TransferRecord& r) {
    return testnet::TransferAnswer{0, "reply:" + std::to_string(r.body.size()), std::string("S")};
  });
  for (bool keyAgreement : {false, true}) {
    auto e = Envelope(kAskCode, keyAgreement);
    e.records.push_back({0x172, "kept"});
    const char* command = keyAgreement ? testnet::kCmdTransEmpTest : testnet::kCmdTransEmp;
    auto reply = Ask(*e.encode(), command);
    ASSERT_TRUE(reply) << keyAgreement;
    EXPECT_EQ(reply->code, 0u);
    EXPECT_EQ(reply->record(0x172), "S");
    const std::string key = keyAgreement ? Hex(kClients[1].shareKey) : e.key;
    EXPECT_EQ(Nalvo64_TranOpen(reply->cipheredBody, key), "reply:14");
    const auto r = server_.transferRecords().back();
    EXPECT_EQ(r.command, command);
    EXPECT_EQ(r.keyAgreement, keyAgreement);
    EXPECT_EQ(r.clientPublicKey, keyAgreement ? Hex(kClients[1].compressed) : "");
    EXPECT_EQ(r.innerCommand, 0x21u);
    EXPECT_EQ(r.body, kAskCode);
    EXPECT_EQ(r.sigRecord, "kept");
    EXPECT_EQ(r.appid, 1400u);
    EXPECT_EQ(r.role, 5513);
  }
}

TEST_F(ImServerTransferTest, WhatCannotBeReadOrHasNoHandlerIsRefused) {
  auto badKey = Envelope(kAskCode, true);
  badKey.key = Hex(kClients[0].compressed);  // not the key the body was ciphered for
  auto shortKey = Envelope(kAskCode, false);
  shortKey.key.resize(8);
  struct Case {
    const char* name;
    std::string data;
    uint32_t code;
  } cases[] = {
      {"not an envelope", "junk", testnet::ImServer::kTransferBadEnvelope},
      {"another share key", *badKey.encode(), testnet::ImServer::kTransferBadEnvelope},
      {"plain key of 8 bytes", *shortKey.encode(), testnet::ImServer::kTransferBadEnvelope},
      {"no handler", *Envelope(kNoHandler, false).encode(), testnet::ImServer::kTransferNoHandler},
  };
  for (const Case& c : cases) {
    auto reply = Ask(c.data);
    ASSERT_TRUE(reply) << c.name;
    EXPECT_EQ(reply->code, c.code) << c.name;
    EXPECT_TRUE(reply->cipheredBody.empty()) << c.name;
  }
  // Only the one that read is recorded.
  EXPECT_EQ(server_.transferRecords().size(), 1u);
}

// ---- The account service's registration commands ----

std::string Md5Bytes(const std::string& bytes) {
  const auto d = plat::Crypto::md5(plat::ByteView(bytes));
  return std::string(d.begin(), d.end());
}

std::string Be(uint64_t v, int width) {
  std::string out;
  for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) out.push_back(char((v >> shift) & 0xff));
  return out;
}

// A request frame: 2, length, 1, the command, 4 and four zeros, body, 3.
std::string RegFrame(uint16_t command, const std::string& body) {
  return std::string(1, '\x02') + Be(body.size() + 13, 2) + Be(1, 2) + Be(command, 2) +
         std::string(1, '\x04') + std::string(4, '\0') + body + std::string(1, '\x03');
}

// The device block of an ask: type 0, the phone, device type 4, three
// texts, country, language, appid, GUID, record 0x1 alone.
std::string AskBody(const std::string& phone) {
  std::string b = Be(0, 4) + Be(phone.size(), 1) + phone + Be(4, 1);
  b += Be(4, 1) + "16.4" + Be(2, 1) + "ab" + Be(3, 1) + "1.0";
  b += Be(86, 4) + Be(2052, 4) + Be(1400, 4) + Be(16, 1) + std::string(16, '\x11');
  b += Be(1, 1) + Be(1, 1) + Be(19, 1) + std::string(16, '\0') + Be(1, 2) + "x";
  return b;
}

class ImServerRegisterTest : public ImServerTransferTest {
 protected:
  // The reply frame to a plain transfer of `frame`.
  std::string Register(const std::string& frame) {
    const auto e = Envelope(frame, false);
    const auto reply = Ask(*e.encode());
    if (!reply || reply->code != 0) return "";
    return Nalvo64_TranOpen(reply->cipheredBody, e.key).value_or("");
  }
  // Reply pieces: [12] code, then per family.
  static uint8_t Code(const std::string& reply) { return reply.size() > 12 ? uint8_t(reply[12]) : 0xff; }
};

TEST_F(ImServerRegisterTest, AnSmsRegistrationFromAskToCommit) {
  server_.setSmsCode("13900000009", "424242");
  const std::string ask = Register(RegFrame(0x21, AskBody("13900000009")));
  // 2, length, 1, 0x21, 4, zeros; code 0; times 4: 60 and 300; token 24.
  ASSERT_GT(ask.size(), 45u);
  EXPECT_EQ(ask.substr(0, 12), std::string(1, '\x02') + Be(ask.size(), 2) + Be(1, 2) +
                                   Be(0x21, 2) + std::string(1, '\x04') + std::string(4, '\0'));
  EXPECT_EQ(ask.substr(12, 8), Be(0, 1) + Be(4, 2) + Be(60, 2) + Be(300, 2) + Be(24, 1));
  const std::string token = ask.substr(20, 24);
  const std::string notice = "code sent to 13900000009";
  EXPECT_EQ(ask.substr(44), Be(notice.size(), 2) + notice + std::string(1, '\x03'));
  EXPECT_EQ(server_.sentSmsCodes().back(), std::make_pair(std::string("13900000009"), std::string("424242")));

  // Verify: the token enciphered under MD5 of the code.
  const std::string codeKey = Md5Bytes("424242");
  auto sealed = [&](const std::string& plain, const std::string& key) {
    const std::string s = *Nalvo64_TeaEncryptBytes(plain, key);
    return Be(s.size(), 2) + s;
  };
  const std::string wrong =
      Register(RegFrame(0x25, Be(24, 1) + token + sealed(Be(24, 1) + token, Md5Bytes("000000"))));
  EXPECT_EQ(Code(wrong), testnet::ImServer::kRegisterWrongCode);
  const std::string verify =
      Register(RegFrame(0x25, Be(24, 1) + token + sealed(Be(24, 1) + token, codeKey)));
  ASSERT_GT(verify.size(), 46u);
  EXPECT_EQ(verify.substr(12, 10), Be(0, 1) + Be(40001, 8) + Be(24, 1));
  const std::string next = verify.substr(22, 24);
  EXPECT_NE(next, token);

  // The old token is spent; a commit under the new one files the key.
  EXPECT_EQ(Code(Register(RegFrame(0x24, Be(24, 1) + token))), testnet::ImServer::kRegisterNoSession);
  const std::string key(16, '\x5a');
  const std::string commit = Register(
      RegFrame(0x26, Be(24, 1) + next + sealed(Be(24, 1) + next + Be(16, 1) + key + Be(0, 1), codeKey)));
  ASSERT_EQ(Code(commit), 0);
  const size_t blockLength = (uint8_t(commit[13]) << 8) | uint8_t(commit[14]);
  const auto block = Nalvo64_TeaDecryptBytes(commit.substr(15, blockLength), codeKey);
  ASSERT_TRUE(block);
  EXPECT_EQ(block->substr(0, 1), Be(24, 1));
  EXPECT_EQ(block->substr(25, 2), Be(16, 2));
  EXPECT_EQ(block->substr(43), Be(0, 1));
  const auto account = server_.registeredAccount("13900000009");
  ASSERT_TRUE(account);
  EXPECT_EQ(account->uin, 40001u);
  EXPECT_EQ(account->passwordKey, key);
  // Registered once.
  EXPECT_EQ(Code(Register(RegFrame(0x21, AskBody("13900000009")))), testnet::ImServer::kRegisterRefused);
}

TEST_F(ImServerRegisterTest, StepsOutOfOrderOrForTheWrongAccountAreRefused) {
  testnet::LoginAccount existing;
  existing.account = "liz";
  existing.password = "password";
  existing.phone = "13900000010";
  existing.uin = 10099;
  server_.addLoginAccount(existing);
  EXPECT_EQ(Code(Register(RegFrame(0x31, AskBody("13900000010")))), testnet::ImServer::kRegisterRefused);
  EXPECT_EQ(Code(Register(RegFrame(0x40, AskBody("13900000011")))), testnet::ImServer::kRegisterRefused);
  const std::string reset = Register(RegFrame(0x40, AskBody("13900000010")));
  ASSERT_EQ(Code(reset), 0);
  const std::string token = reset.substr(20, 24);
  // A commit before the verify, a verify of another flow, a short body.
  EXPECT_EQ(Code(Register(RegFrame(0x43, Be(24, 1) + token + Be(0, 2)))),
            testnet::ImServer::kRegisterNoSession);
  EXPECT_EQ(Code(Register(RegFrame(0x35, Be(24, 1) + token + Be(0, 2)))),
            testnet::ImServer::kRegisterNoSession);
  EXPECT_EQ(Code(Register(RegFrame(0x41, Be(30, 1) + token))), testnet::ImServer::kRegisterNoSession);
  // A frame whose length field is not its size is no registration command.
  std::string bad = RegFrame(0x41, Be(24, 1) + token);
  bad[2] = char(bad[2] + 1);
  const auto refused = Ask(*Envelope(bad, false).encode());
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->code, testnet::ImServer::kTransferNoHandler);
  // Still a good session: asking again sends a new code.
  const size_t sent = server_.sentSmsCodes().size();
  EXPECT_EQ(Code(Register(RegFrame(0x41, Be(24, 1) + token))), 0);
  EXPECT_EQ(server_.sentSmsCodes().size(), sent + 1);
}

}  // namespace
